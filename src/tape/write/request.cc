/*
 * Holds the tape-name rules shared by both the single-tape and side runs, and the words of the
 * usage errors for --name, --rate and --gap. Each name helper raises a-z to A-Z and keeps or
 * accepts only A-Z and 0-9, up to 10 characters.
 */
#include "request.h"

#include "cli.h"

namespace tape {

namespace {

const size_t LONGEST_NAME = 10;

bool name_char(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

char raised(char c) { return c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c; }

}  // namespace

std::string cas_name_for(const std::string &listing_name) {
  return cli::with_extension(listing_name, ".cas");
}

// The name is cut at 10 kept characters, so dropped characters do not use up room; if nothing is
// kept, the result is "TUNE".
std::string tape_name_for(const std::string &listing_name) {
  cli::NameParts parts = cli::name_parts(listing_name);
  size_t end = parts.dot == std::string::npos ? listing_name.size() : parts.dot;
  std::string name;
  for (size_t i = parts.base; i < end && name.size() < LONGEST_NAME; i++)
    if (name_char(raised(listing_name[i])))
      name += raised(listing_name[i]);
  return name.empty() ? "TUNE" : name;
}

// Lower case passes because each character is raised before the test; the stored name is raised by
// name_on_tape.
bool valid_tape_name(const std::string &name) {
  if (name.empty() || name.size() > LONGEST_NAME)
    return false;
  for (char c : name)
    if (!name_char(raised(c)))
      return false;
  return true;
}

// A given name is used as it is apart from raising, so it should first pass valid_tape_name.
std::string name_on_tape(const std::string &listing_name, const std::string &name) {
  std::string s = name.empty() ? tape_name_for(listing_name) : name;
  for (char &c : s)
    c = raised(c);
  return s;
}

std::string name_usage(const std::string &name) {
  return "--name takes 1 to 10 of A-Z and 0-9, not \"" + name + "\"";
}

// The limits come from the RATE_MIN and RATE_MAX constants; the rejected text is quoted exactly as
// it was given.
std::string rate_usage(const std::string &rate) {
  return "--rate takes " + std::to_string((long)RATE_MIN) + " to " +
         std::to_string((long)RATE_MAX) + " samples a second, not \"" + rate + "\"";
}

std::string gap_usage(const std::string &gap) {
  return "--gap takes 0.5 to 60 seconds, not \"" + gap + "\"";
}

}  // namespace tape
