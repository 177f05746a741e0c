// How check reports a file that does not load: the reader's first failure
// explained in the words of the file, with its notes. export and apply,
// which refuse such a file, say it alike.
#pragma once

#include <string>

#include "tool/io/data_input.h"

// The error lines check prints for the input, whose bytes the catalogue
// holds as a failed load.
std::string LoadFailureText(const Catalogue& catalogue, const DataInput& input);
