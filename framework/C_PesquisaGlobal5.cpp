/*
 * Runs the modal look-up with an optional starting order. Open composes the SQL, and opening Query
 * leads to QueryAfterOpen, which rebuilds the grid columns; Open then fills the search lists and
 * waits in showModal. A search goes through B_LocalizaClick, which swaps the WHERE part, reopens
 * Query and may confirm the dialog by itself, after which Open reads the current row.
 */
#include "framework/C_PesquisaGlobal5.h"

#include <QHeaderView>

#include "platform/scope/ScopeExit.h"
#include "platform/text/Text.h"
#include "platform/ui/Screen.h"

using namespace platform::ui;
using platform::equalsIgnoreCase;
using platform::db::Variant;

TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;

TF_PesquisaGlobal5::TF_PesquisaGlobal5() : WordSearchWithLocate("F_PesquisaGlobal5", kSearchOperators5) {
    DBGrid1 =
        createSearchGrid(clientArea(), DS_Query, [this](GridColumn& column) { DBGrid1TitleClick(column); });
    placeResults(DBGrid1, [this] { DBGrid1DblClick(); });

    Query.afterOpen = [this](platform::db::Query&) { QueryAfterOpen(); };
    addSearchDialogTexts(siLang_F_Pesquisa);
}

Variant TF_PesquisaGlobal5::Open(const std::string& SQL, int ResultField, int DefaultField,
                                 int DefaultOperator, pgStyle Style, const std::string& OrderField) {
    Query.close();
    std::vector<std::string> lines = {"SELECT * FROM (", SQL, ")", "/* Clausula WHERE */",
                                      "/* Clausula ORDER BY */"};
    // The sort line goes below the ORDER BY marker, outside the span that replaceWhereLine cuts
    // out, so it survives later searches. Outer spaces are dropped before quoting: " NOME "
    // becomes ORDER BY "NOME".
    if (!OrderField.empty()) {
        std::string name = OrderField;
        name.erase(0, name.find_first_not_of(' '));
        name.erase(name.find_last_not_of(' ') + 1);
        lines.push_back("ORDER BY \"" + name + "\"");
    }
    Query.sql().assign(lines);
    const platform::ScopeExit closeQuery{[this] { Query.close(); }};
    Query.open();
    showSearch(Style == pgWordSearch);
    // FormShow reads Tag to choose the focus, so it has to be set before showModal.
    Tag = Style == pgWordSearch ? 1 : 0;
    if (Style == pgWordSearch) {
        std::vector<std::string> fieldNames;
        for (int i = 0; i < Query.fieldCount(); ++i)
            fieldNames.push_back(Query.field(i).fieldName());
        // The preselected column is counted over the full field list, ROWID included.
        const std::string preselected =
            DefaultField >= 1 && DefaultField <= static_cast<int>(fieldNames.size())
                ? fieldNames[DefaultField - 1]
                : std::string();
        std::erase_if(fieldNames, [](const std::string& c) { return equalsIgnoreCase(c, "ROWID"); });
        // With ROWID, COD, NOME and DefaultField 3, NOME is now at index 1 and 2 is passed on. A
        // default that is out of range or falls on ROWID passes 0, which leaves no column
        // selected.
        const auto position = std::ranges::find(fieldNames, preselected);
        fillColumns(fieldNames,
                    position == fieldNames.end() ? 0 : static_cast<int>(position - fieldNames.begin()) + 1,
                    DefaultOperator);
    }
    if (showModal() != ModalResult::Ok || !Query.active() || Query.isEmpty())
        return Variant();
    return Query.field(ResultField - 1).value();
}

void TF_PesquisaGlobal5::QueryAfterOpen() {
    columnsFromQuery(*DBGrid1, Query);
    for (int i = 0; i < static_cast<int>(DBGrid1->columns().size()); ++i)
        if (equalsIgnoreCase(DBGrid1->columns()[i].fieldName, "ROWID")) {
            DBGrid1->columns()[i].visible = false;
            DBGrid1->setColumnHidden(i, true);
        }
}

void TF_PesquisaGlobal5::FormShow() {
    if (Tag == 1) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}

void TF_PesquisaGlobal5::B_LocalizaClick() {
    {
        // The inner block ends the busy cursor before acceptSingleRow can confirm the dialog.
        BusyCursor busy;
        replaceWhereLine();
        Query.open();
    }
    acceptSingleRow();
}

void TF_PesquisaGlobal5::DBGrid1TitleClick(GridColumn& Column) {
    sortByColumn(Query, Column.fieldName, "", false);
}
