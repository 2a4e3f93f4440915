/*
 * Answers --help and --version before a program does anything else. The version is TARVIK_VERSION
 * when the build defines it, else "0".
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/program.h"

#ifndef TARVIK_VERSION
#define TARVIK_VERSION "0"
#endif

const char* programVersion() { return TARVIK_VERSION; }

void helpOption(int argc, char** argv, const char* name, const char* help) {
  if (argc != 2) return;
  if (std::strcmp(argv[1], "--help") == 0) {
    std::fputs(help, stdout);
  } else if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("%s (Tarvik utilities for Linux) %s\n", name, TARVIK_VERSION);
  } else {
    return;
  }
  std::fflush(stdout);
  // Ends with status 1 when writing to standard output failed, else 0.
  std::exit(std::ferror(stdout) ? 1 : 0);
}
