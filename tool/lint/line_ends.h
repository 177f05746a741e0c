// The byte pre-pass of the lint: the file's line ends, counted before the
// walk, since the walk sees lines and not the bytes that end them.
#pragma once

#include <cstddef>

#include "tool/lint/facts.h"
#include "tool/lint/growable.h"

// The line ends up to the Ctrl-Z that ends the file's content, and the
// lines that end in CR CR LF as ranges. False when memory ran out.
bool CountLineEnds(const unsigned char* data, std::size_t size, LineEndFacts* facts, Growable<LineRange>* ranges);
