// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of a command-line start: a program that links Qt Core alone, as the lean tool
// does, and prints one line. bench/start-lean.sh times `tebo count` beside it.
#include <QString>

#include <cstdio>

int main(int argc, char**) { std::puts(QString::number(argc - 1).toUtf8().constData()); }
