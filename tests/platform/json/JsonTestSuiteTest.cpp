/*
 * Runs both JSON readers over a folder of sample files and compares their verdicts with the one
 * each file name calls for. Each file is loaded as raw bytes and given to readJsonDocument, whose
 * answer steers the rest, and then to parseJson through a helper that turns its exception into a
 * yes or no. Accepted values go through writeReadableJson and are read once more. The counters
 * feed the closing printout, while the expectations inside the loop decide whether the test
 * passes.
 */
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/json/Json.h"
#include "platform/json/JsonParseStop.h"
#include "platform/json/ReadableJsonWriter.h"

namespace platform::json {
namespace {

struct SuiteFile {
    std::string name;
    std::string text;
};

// JSON_TEST_SUITE_DIR has to be defined by the build. The iterator throws if the folder cannot be
// opened, so a wrong path fails the test instead of running it over nothing. Directory order is
// unspecified, and the test does not depend on it.
std::vector<SuiteFile> suiteFiles() {
    std::vector<SuiteFile> files;
    for (const auto& entry : std::filesystem::directory_iterator(JSON_TEST_SUITE_DIR)) {
        // Binary mode keeps line ends and control bytes as they are in the file, which matters
        // where those bytes are the very thing being tested.
        std::ifstream in(entry.path(), std::ios::binary);
        // Stream buffer iterators copy every byte; formatted reading would skip white space.
        files.push_back({entry.path().filename().string(),
                         std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())});
    }
    return files;
}

// Only JsonError counts as a refusal. Another exception type passes through and fails the test.
bool parses(const std::string& text) {
    try {
        parseJson(text);
        return true;
    } catch (const JsonError&) {
        return false;
    }
}

// The public JSON parser test suite: files starting with y_ must be read, with n_ refused; i_ files
// may go either way. Both readers must give the same verdict, the document window's saying where it
// stopped, and what they read is written as text they read again.
TEST(JsonTestSuite, AcceptsEveryYRefusesEveryNAndReadsEveryIWithoutCrashing) {
    const std::vector<SuiteFile> files = suiteFiles();
    int accepted = 0, refused = 0, implementationAccepted = 0, implementationRefused = 0;
    for (const SuiteFile& file : files) {
        SCOPED_TRACE(file.name);
        const ReadDocument read = readJsonDocument(file.text);
        // Exactly one of value and stop must be set. This is an assertion because the code below
        // dereferences one whenever the other is missing.
        ASSERT_NE(read.value.has_value(), read.stop.has_value());
        EXPECT_EQ(parses(file.text), read.value.has_value()) << "the answers' reader and the window's agree";
        if (read.stop) {
            // The offset may equal the size: that is where reading stops when the text ends too
            // early.
            EXPECT_LE(read.stop->offset, file.text.size());
            EXPECT_FALSE(read.stop->detail.empty());
            EXPECT_EQ(read.stop->detail.find("[json.exception"), std::string::npos) << read.stop->detail;
        } else {
            EXPECT_TRUE(readJsonDocument(writeReadableJson(*read.value)).value) << "written as JSON";
        }
        switch (file.name.front()) {
            case 'y':
                // The message after << is evaluated only when the expectation fails, that is when
                // there is no value and therefore a stop to read from.
                EXPECT_TRUE(read.value) << read.stop->detail;
                accepted += read.value ? 1 : 0;
                break;
            case 'n':
                EXPECT_TRUE(read.stop);
                refused += read.stop ? 1 : 0;
                break;
            default:
                if (read.value) {
                    ++implementationAccepted;
                } else {
                    ++implementationRefused;
                }
        }
    }
    // Guards against a partial or empty folder, for which the loop would pass with little or
    // nothing checked.
    EXPECT_EQ(files.size(), 318u) << "the suite's test_parsing files";
    std::cout << "JSONTestSuite: " << accepted << " y_ accepted, " << refused << " n_ refused, "
              << implementationAccepted + implementationRefused << " i_ read without crashing ("
              << implementationAccepted << " accepted, " << implementationRefused << " refused)\n";
}

}  // namespace
}  // namespace platform::json
