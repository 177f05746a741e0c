// tq571res: checks and explains resolution data files with the utility's
// own reader and the commit's own choice of timing.
#pragma once

#include <string>
#include <vector>

// Runs the tool on its arguments (without the program name); what it would
// print goes to out and err. Returns the exit code: 0 success, 1 a file
// that does not load or no timing chosen, 2 a usage error.
int RunTq571res(const std::vector<std::string>& args, std::string* out, std::string* err);
