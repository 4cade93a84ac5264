/*
 * Runs a modal look-up over a caller's SQL and hands back one field of the row the user settles
 * on. Open writes the wrapped statement into the shared Query, fills the grid and the column list
 * from its fields, then waits in showModal. A search rewrites the WHERE part of that same text
 * through replaceWhereLine and reopens Query, so Open takes its result from whatever row is
 * current when the dialog ends.
 */
#include "framework/C_PesquisaGlobal2.h"

#include <QGridLayout>
#include <QHeaderView>

#include "platform/scope/ScopeExit.h"
#include "platform/ui/Screen.h"

using namespace platform::ui;
using platform::db::Variant;

TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;

TF_PesquisaGlobal2::TF_PesquisaGlobal2() : TF_PesquisaPalavra("F_PesquisaGlobal2", kSearchOperators2) {
    B_Pesquisa = new SpeedButton(Panel1, "B_Pesquisa", "&Pesquisar");
    B_Pesquisa->setToolButtonStyle(Qt::ToolButtonTextOnly);
    B_Pesquisa->setAutoRaise(false);
    static_cast<QGridLayout*>(Panel1->layout())->addWidget(B_Pesquisa, 0, 3);
    B_Pesquisa->onClick = [this] { B_PesquisaClick(); };
    Pesquisar1->onClick = [this] { Pesquisar1Click(); };

    PopupMenu2 = new PopupMenu(Panel1, "PopupMenu2");
    Localizar1 = &PopupMenu2->addItem("Localizar1", "&Localizar", QKeySequence(Qt::Key_Return));
    // Return searches only while focus is inside Panel1; placeResults ties Return in the grid to
    // OK1, so each area keeps its own meaning for the key.
    Localizar1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    Panel1->addAction(Localizar1);
    Panel1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Panel1, &QWidget::customContextMenuRequested, PopupMenu2,
            [this](const QPoint& pos) { PopupMenu2->popup(Panel1->mapToGlobal(pos)); });
    Localizar1->onClick = [this] { Localizar1Click(); };

    DBGrid1 =
        createSearchGrid(clientArea(), DS_Query, [this](GridColumn& column) { DBGrid1TitleClick(column); });
    placeResults(DBGrid1, [this] { DBGrid1DblClick(); });
    addSearchDialogTexts(siLang_F_Pesquisa);
}

Variant TF_PesquisaGlobal2::Open(const std::string& SQL, int ResultField, int DefaultField,
                                 int DefaultOperator, pgStyle Style) {
    Query.close();
    Query.sql().assign({"SELECT * FROM (", SQL, ")", "/* Clausula WHERE */", "/* Clausula ORDER BY */"});
    const platform::ScopeExit closeQuery{[this] { Query.close(); }};
    Query.open();
    columnsFromQuery(*DBGrid1, Query);
    B_Pesquisa->setVisible(Style == pgWordSearch);
    showSearch(Style == pgWordSearch);
    if (Style == pgWordSearch) {
        std::vector<std::string> fieldNames;
        for (int i = 0; i < Query.fieldCount(); ++i)
            fieldNames.push_back(Query.field(i).fieldName());
        fillColumns(fieldNames, DefaultField, DefaultOperator);
    }
    if (showModal() != ModalResult::Ok || !Query.active() || Query.isEmpty())
        return Variant();
    // The return value is built before closeQuery closes Query, because locals are destroyed
    // afterwards. ResultField 1 reads field 0.
    return Query.field(ResultField - 1).value();
}

void TF_PesquisaGlobal2::FormShow() {
    // With a style other than pgWordSearch the panel is hidden, and the focus is left where it is.
    if (Word_Search->isVisibleTo(this) && Word_Search->isEnabled())
        Word_Search->setFocus();
}

void TF_PesquisaGlobal2::B_PesquisaClick() {
    BusyCursor busy;
    replaceWhereLine();
    Query.open();
}

void TF_PesquisaGlobal2::Localizar1Click() {
    B_PesquisaClick();
    DBGrid1->setFocus();
}

void TF_PesquisaGlobal2::DBGrid1TitleClick(GridColumn& Column) {
    sortByColumn(Query, Column.fieldName, "", false);
}

void TF_PesquisaGlobal2::DBGrid1DblClick() {
    B_OKClick();
}
