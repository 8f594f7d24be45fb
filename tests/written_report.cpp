/*
 * Captures a writer's output by way of a real file, since writers take a FILE pointer and return
 * nothing.
 */
#include "written_report.h"

#include <gtest/gtest.h>

#include "own_file.h"

std::string written(ReportWriter write, const report::Report &r) {
    std::string path;
    std::FILE *file = ownFile(path);
    EXPECT_NE(file, nullptr);
    // EXPECT_NE records the failure but carries on, so null must be stopped here.
    if (file == nullptr) {
        return "";
    }
    write(file, r);
    EXPECT_EQ(std::ferror(file), 0);
    std::string text = readBack(file);
    static_cast<void>(std::fclose(file));
    static_cast<void>(std::remove(path.c_str()));
    return text;
}
