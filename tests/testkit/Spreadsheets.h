#pragma once

#include <string>
#include <vector>

namespace testkit {

// One cell as openpyxl reads it: type (n number, s string, d date, b boolean, f formula), its value as
// text (a date in ISO form) and as a number, whether it is empty; number format, bold, quote prefix.
struct SheetCell {
    std::string type;
    std::string text;
    double number = 0;
    bool empty = true;
    std::string format;
    bool bold = false;
    bool quotePrefix = false;
};

struct Workbook {
    std::vector<std::vector<SheetCell>> rows;
    std::string frozenAt;        // the top-left cell of the scrolling part, "A2" under a frozen header
    std::vector<double> widths;  // of the columns that have one, left to right
};

// Reads the first sheet of each workbook with Python's openpyxl.
std::vector<Workbook> readWorkbooks(const std::vector<std::string>& paths);

// What LibreOffice Calc reads of files, through its headless converter.
class Calc {
  public:
    // A private user profile under the folder, so that nothing of the machine's is read or changed.
    explicit Calc(std::string folder);

    // The CSV import's filter options: separators (character codes joined by '/'), the pt-BR locale,
    // and whether special numbers (dates, currency, percentages) are detected and formulas evaluated.
    static std::string csvImport(const std::string& separators, bool specialNumbers, bool formulas);

    // Converts the files, in one run, into outDir in the format given ("xlsx", "pdf"); an import filter
    // applies to every file. Throws when a file did not come out.
    void convert(const std::vector<std::string>& files, const std::string& format, const std::string& outDir,
                 const std::string& importFilter = {}) const;

  private:
    std::string folder_;
};

}  // namespace testkit
