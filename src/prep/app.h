// The program: arguments in, exit status out, through the system layer.
#ifndef MIDIBAS_PREP_APP_H
#define MIDIBAS_PREP_APP_H

#include <string>
#include <vector>

namespace prep {

// Runs midibas-prep with its arguments (without the program name).
int run(const std::vector<std::string> &args);

// The --help text, CR LF lines.
std::string help_text();

}  // namespace prep

#endif
