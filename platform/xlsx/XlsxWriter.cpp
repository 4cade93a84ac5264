/*
 * Writes a table to an .xlsx file through libxlsxwriter and reports how many texts had to be cut.
 * saveXlsx opens the workbook and hands its sheet to a SheetWriter, which puts the titles in row 0
 * and the data below, choosing number, date or text by the kind of each value. Every text passes
 * through cellText, which fits it to the cell limit. Column widths grow as cells are written and
 * are applied after the last one; the workbook is closed at the end, and that result tells whether
 * the file was saved.
 */
#include "platform/xlsx/XlsxWriter.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>

namespace platform::xlsx {
namespace {

using sheet::ColumnKind;

// Column widths in characters: each column ends up between these two, whatever it holds.
constexpr double kNarrowest = 8, kWidest = 80;
constexpr double kLineHeight = 15;  // points, the default row's
constexpr int kMostLinesShown = 8;
// Ends every note about a cut text and is also how SheetWriter recognises one, so the note must
// keep ending with it.
constexpr std::string_view kCutNoteEnd = " e está inteiro na exportação CSV]";

std::size_t codePoints(std::string_view text) {
    // Counts every byte except UTF-8 continuation bytes (binary 10xxxxxx), so "é", two bytes long,
    // counts once.
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Where the text must be cut so that at most `units` UTF-16 units remain, at a character's start.
std::size_t cutPoint(std::string_view text, std::size_t units) {
    std::size_t used = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte tells the length of a UTF-8 character. Those of four bytes take two UTF-16
        // units, so with one unit left such a character is dropped whole.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const std::size_t cost = length == 4 ? 2 : 1;
        if (used + cost > units)
            return i;
        used += cost;
        i += length;
    }
    return text.size();
}

// The width a column needs for a text: its longest line, in characters.
double widthOf(std::string_view text) {
    std::size_t widest = 0;
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        widest = std::max(widest, codePoints(text.substr(start, end - start)));
        // A wider line would change nothing, as the column stops at this width; long texts are not
        // scanned to their end.
        if (widest >= kWidest)
            break;
        start = end + 1;
    }
    return static_cast<double>(widest);
}

// Closes the workbook when an exception leaves saveXlsx; the result is dropped here, so the normal
// path closes it itself.
struct WorkbookCloser {
    void operator()(lxw_workbook* workbook) const { workbook_close(workbook); }
};

class SheetWriter {
  public:
    SheetWriter(lxw_workbook* workbook, lxw_worksheet* sheet) : sheet_(sheet) {
        header_ = workbook_add_format(workbook);
        format_set_bold(header_);
        dateTime_ = workbook_add_format(workbook);
        format_set_num_format(dateTime_, "dd/mm/yyyy hh:mm:ss");
        dateTimeMs_ = workbook_add_format(workbook);
        format_set_num_format(dateTimeMs_, "dd/mm/yyyy hh:mm:ss.000");
        seconds_ = workbook_add_format(workbook);
        format_set_num_format(seconds_, "0.000");
        lines_ = workbook_add_format(workbook);
        format_set_text_wrap(lines_);
        format_set_align(lines_, LXW_ALIGN_VERTICAL_TOP);
    }

    void write(const sheet::Table& table) {
        // Must come before the first cell, since grow() indexes this vector by column.
        widths_.assign(table.columns.size(), kNarrowest);
        for (std::size_t c = 0; c < table.columns.size(); ++c) {
            text(0, c, table.columns[c].title, header_);
            widths_[c] = std::max(widths_[c], widthOf(table.columns[c].title) + 3);  // bold is wider
        }
        for (std::size_t r = 0; r < table.rows.size(); ++r) {
            const auto& row = table.rows[r];
            // Cells are matched to columns by position, so a longer row would read past the
            // columns and their widths.
            if (row.size() != table.columns.size())
                throw std::logic_error("an export row has " + std::to_string(row.size()) + " values for " +
                                       std::to_string(table.columns.size()) + " columns");
            for (std::size_t c = 0; c < row.size(); ++c)
                value(static_cast<lxw_row_t>(r + 1), c, row[c], table.columns[c].kind);
        }
        for (std::size_t c = 0; c < widths_.size(); ++c)
            worksheet_set_column(sheet_, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                 std::min(widths_[c], kWidest), nullptr);
        worksheet_freeze_panes(sheet_, 1, 0);
        // Printed one page wide, the header on every page.
        worksheet_set_landscape(sheet_);
        // One page wide; the 0 leaves the number of pages downwards open.
        worksheet_fit_to_pages(sheet_, 1, 0);
        worksheet_repeat_rows(sheet_, 0, 0);
    }

    int cutTexts() const { return cut_; }

  private:
    void value(lxw_row_t row, std::size_t column, const db::Variant& v, ColumnKind kind) {
        const auto col = static_cast<lxw_col_t>(column);
        switch (v.type()) {
            case db::Variant::Type::Null:
                // Nothing is written, so the cell stays empty instead of showing 0.
                return;
            case db::Variant::Type::Float:
            case db::Variant::Type::Integer:
            case db::Variant::Type::LargeInt:
            case db::Variant::Type::Boolean:
                return number(row, column, v, kind);
            case db::Variant::Type::DateTime: {
                const db::DateTime::Parts p = v.toDateTime().parts();
                // The seconds field is a double and carries the milliseconds: 5 s and 250 ms
                // become 5.25.
                lxw_datetime when{p.year, p.month,  p.day,
                                  p.hour, p.minute, p.second + p.millisecond / 1000.0};
                const bool ms = kind == ColumnKind::DateTimeMs;
                worksheet_write_datetime(sheet_, row, col, &when, ms ? dateTimeMs_ : dateTime_);
                // The lengths of the two date formats: 19 characters, or 23 with ".000".
                grow(column, ms ? 23 : 19);
                return;
            }
            default:
                if (!v.toString().empty())
                    text(row, column, v.toString(), nullptr);
                return;
        }
    }

    void number(lxw_row_t row, std::size_t column, const db::Variant& v, ColumnKind kind) {
        const double n = v.toDouble();
        // A cell stores its number as a double, so a larger integer would lose digits; it is
        // written as text instead, as are infinities and NaN, which a number cell cannot hold.
        const bool exact =
            v.type() != db::Variant::Type::LargeInt ||
            (v.toInt64() <= sheet::kLargestExactInteger && v.toInt64() >= -sheet::kLargestExactInteger);
        if (!std::isfinite(n) || !exact)
            return text(row, column, v.toString(), nullptr);
        const auto col = static_cast<lxw_col_t>(column);
        worksheet_write_number(sheet_, row, col, n, kind == ColumnKind::Seconds ? seconds_ : nullptr);
        grow(column, static_cast<double>(db::formatFloat(n).size()) + 1);
    }

    void text(lxw_row_t row, std::size_t column, const std::string& whole, lxw_format* format) {
        const std::string held = cellText(whole);
        if (held.ends_with(kCutNoteEnd))
            ++cut_;
        // A text of several lines shows them (up to a few; the row grows to them), and a text wider than
        // its column stays inside it instead of running over the empty cells beside it.
        const auto lines = static_cast<int>(std::count(held.begin(), held.end(), '\n')) + 1;
        // Only texts without a format of their own get the wrapping one, so titles stay bold.
        if (!format && (lines > 1 || widthOf(held) >= kWidest))
            format = lines_;
        // A row's height only grows: after a text of 3 lines has set 45 points, one of 2 lines
        // leaves it alone. More than 8 lines stay at 120 points.
        if (lines > 1 && lines > rowLines_[row]) {
            rowLines_[row] = std::min(lines, kMostLinesShown);
            worksheet_set_row(sheet_, row, kLineHeight * rowLines_[row], nullptr);
        }
        worksheet_write_string(sheet_, row, static_cast<lxw_col_t>(column), held.c_str(), format);
        grow(column, widthOf(held) + 1);
    }

    void grow(std::size_t column, double width) { widths_[column] = std::max(widths_[column], width); }

    lxw_worksheet* sheet_;
    // Owned by the workbook, which frees them when it closes; they must not be used after that.
    lxw_format *header_, *dateTime_, *dateTimeMs_, *seconds_, *lines_;
    std::vector<double> widths_;
    // Lines shown so far in each row that holds a text of several lines; a row not seen yet starts
    // at 0.
    std::map<lxw_row_t, int> rowLines_;
    int cut_ = 0;
};

}  // namespace

std::string cellText(const std::string& whole) {
    // A cell breaks its lines at LF; a CR would stay in it as "_x000D_" for some readers.
    std::string text;
    text.reserve(whole.size());
    for (std::size_t i = 0; i < whole.size(); ++i) {
        // A CR before an LF is dropped and a lone one becomes an LF: "a\r\nb\rc" gives "a\nb\nc".
        if (whole[i] != '\r')
            text += whole[i];
        else if (i + 1 == whole.size() || whole[i + 1] != '\n')
            text += '\n';
    }
    // cutPoint returns the full size when the text fits, so most texts leave here unchanged.
    if (cutPoint(text, kCellTextLimit) == text.size())
        return text;
    const std::string note = " [… texto cortado: o texto inteiro tem " + std::to_string(codePoints(text)) +
                             " caracteres" + std::string(kCutNoteEnd);
    // Room for the note is taken off the limit first, so text and note together stay within it.
    // Counting the note's code points is enough, because each of its characters takes one UTF-16
    // unit.
    return text.substr(0, cutPoint(text, kCellTextLimit - codePoints(note))) + note;
}

int saveXlsx(const sheet::Table& table, const std::string& path, const std::string& sheetName) {
    std::unique_ptr<lxw_workbook, WorkbookCloser> workbook(workbook_new(path.c_str()));
    if (!workbook)
        throw std::runtime_error("Não foi possível gravar o arquivo " + path);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook.get(), sheetName.c_str());
    if (!sheet)
        throw std::runtime_error("Nome de planilha inválido: " + sheetName);
    SheetWriter writer(workbook.get(), sheet);
    writer.write(table);
    // release() gives up ownership before the close, so the workbook is not closed a second time
    // when the pointer goes out of scope.
    const lxw_error closed = workbook_close(workbook.release());
    if (closed != LXW_NO_ERROR)
        throw std::runtime_error("Não foi possível gravar o arquivo " + path + ": " + lxw_strerror(closed));
    // The writer's sheet and format pointers are dead by now; only its own counter is read.
    return writer.cutTexts();
}

}  // namespace platform::xlsx
