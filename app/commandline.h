#pragma once

// The program's command line, read before any application object exists:
// --help and --version print and end without a display, without touching
// another instance or the adapter.
namespace CommandLine {

struct Options {
    // Start in the tray (minimised where the desktop has none).
    bool hidden = false;
};

// Reads argv into `options`. Returns -1 when the program should run, or
// else the exit code after help, the version or a complaint about the
// command line was printed.
int parse(int argc, char *argv[], Options *options);

} // namespace CommandLine
