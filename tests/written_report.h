// A report written by one of the writers to a file of the test's own, and
// read back.
#ifndef WRITTEN_REPORT_H
#define WRITTEN_REPORT_H

#include <cstdio>
#include <string>

#include "report.h"

using ReportWriter = void (*)(std::FILE *, const report::Report &);

// The bytes `write` wrote for `r`; "" (and a test failure) when no file could
// be made.
std::string written(ReportWriter write, const report::Report &r);

#endif  // WRITTEN_REPORT_H
