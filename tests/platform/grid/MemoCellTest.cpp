// What a memo cell shows of its text on its one line.
#include <gtest/gtest.h>

#include "platform/grid/QueryModel.h"
#include "platform/values/Variant.h"

using platform::db::Variant;
using platform::ui::cellDisplayText;
using platform::ui::CellKind;

TEST(MemoCell, ShowsTheHeadOfItsTextOnOneLine) {
    const struct {
        std::string text;
        QString shown;
    } cases[] = {
        {"{\r\n  \"id\":12\r\n}", "{ \"id\":12 }"},  // a document as the log keeps it, not its "{" alone
        {"Lote inexistente", "Lote inexistente"},
        {"linha 1\nlinha 2", "linha 1 linha 2"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cellDisplayText(Variant(c.text), CellKind::Memo), c.shown) << c.text;

    // A huge document: only its head, cut between characters.
    const std::string accents(300, 'a');
    const QString shown = cellDisplayText(
        Variant(accents + std::string(1000, ' ') + "é" + std::string(5000, 'b')), CellKind::Memo);
    EXPECT_LE(shown.size(), 400);
    EXPECT_EQ(shown, QString::fromStdString(accents));
    const QString cutInAccents = cellDisplayText(Variant(std::string(399, 'x') + "éé"), CellKind::Memo);
    EXPECT_EQ(cutInAccents, QString(399, 'x')) << "not half an é";
}
