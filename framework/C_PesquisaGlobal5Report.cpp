/*
 * Lets the user pick one row or tick several, and returns the values as text. Open binds the
 * query's fields to a fixed set of grid columns by position, shows the dialog and collects the
 * result, steered by parametrosPesquisa. FormShow starts the first search itself, and each search
 * rebuilds the SQL with MontaSqlBase before adding the word condition and the active filter. Ticks
 * live in the SEL field, which markAll and the double click edit and Open reads.
 */
#include "framework/C_PesquisaGlobal5Report.h"

#include <QHBoxLayout>
#include <QHeaderView>

#include "platform/scope/ScopeExit.h"
#include "platform/text/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"

using namespace platform::ui;
using platform::equalsIgnoreCase;

TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report = nullptr;

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report()
    : WordSearchWithLocate("F_PesquisaGlobal5Report", kSearchOperators5) {
    pnlAtivo = new Panel(Panel1, "pnlAtivo");
    chkAtivos = new QCheckBox("Ativos", pnlAtivo);
    chkAtivos->setObjectName("chkAtivos");
    chkAtivos->setChecked(true);
    chkInativos = new QCheckBox("Inativos", pnlAtivo);
    chkInativos->setObjectName("chkInativos");
    auto* activeLayout = new QHBoxLayout(pnlAtivo);
    activeLayout->setContentsMargins(0, 0, 0, 0);
    activeLayout->addWidget(chkAtivos);
    activeLayout->addWidget(chkInativos);
    static_cast<QGridLayout*>(Panel1->layout())->addWidget(pnlAtivo, 1, 2, Qt::AlignRight);
    // Qt emits clicked for user clicks but not for setChecked, so FormShow can preset both boxes
    // without starting extra searches.
    for (QCheckBox* box : {chkAtivos, chkInativos})
        connectDispatched(box, &QCheckBox::clicked, this, [this] { B_LocalizaClick(); });

    Query.setCachedUpdates(true);
    Query.setUpdateObject(&UPD_Query);
    cxGrid1DBTableView1 = new GridTableView(clientArea(), "cxGrid1DBTableView1");
    // Open addresses these columns by index: 0 is the check box, 1 to 9 hold data, and grdAtivo
    // must land on kActiveColumn, 10. Adding or moving a column shifts that mapping.
    cxGrid1DBTableView1->addColumn(
        {"grdColunSelecionado", "", "", 41, true, SortOrder::None, CellKind::CheckBox});
    for (int i = 2; i <= 10; ++i)
        cxGrid1DBTableView1->addColumn({"cxGrid1DBTableView1Column" + std::to_string(i), "", "", 100, true,
                                        SortOrder::None, CellKind::Text, 0, Qt::AlignCenter});
    cxGrid1DBTableView1->addColumn({"grdAtivo", "", "", 40, false});
    cxGrid1DBTableView1->setDataSource(&DS_Query);
    cxGrid1DBTableView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1DBTableView1->setCustomDrawCell([this](const GridColumn& column, int row, CellStyle& style) {
        cxGrid1DBTableView1CustomDrawCell(column, row, style);
    });
    placeResults(cxGrid1DBTableView1, [this] { cxGrid1DBTableView1DblClick(); });

    pnlMultiplasSelecao = new Panel(clientArea(), "pnlMultiplasSelecao");
    b_SelecionarTodos =
        new SpeedButton(pnlMultiplasSelecao, "b_SelecionarTodos", "Todos", "Selecionar Todos");
    b_DesmarcarTodos = new SpeedButton(pnlMultiplasSelecao, "b_DesmarcarTodos", "Nenhum", "Desmarcar Todos");
    b_InverterSelecao =
        new SpeedButton(pnlMultiplasSelecao, "b_InverterSelecao", "Inverter", "Inverter Seleção");
    auto* selectionLayout = new QHBoxLayout(pnlMultiplasSelecao);
    selectionLayout->setContentsMargins(4, 2, 4, 2);
    for (SpeedButton* b : {b_SelecionarTodos, b_DesmarcarTodos, b_InverterSelecao}) {
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        selectionLayout->addWidget(b);
    }
    selectionLayout->addStretch();
    b_SelecionarTodos->onClick = [this] { b_SelecionarTodosClick(); };
    b_DesmarcarTodos->onClick = [this] { b_DesmarcarTodosClick(); };
    b_InverterSelecao->onClick = [this] { b_InverterSelecaoClick(); };
    // This layout is created by placeResults, so the line cannot move above that call.
    clientArea()->layout()->addWidget(pnlMultiplasSelecao);
    addSearchDialogTexts(siLang_F_Pesquisa);
}

// Starts again from the caller's SQL, which drops the WHERE line and active filter of an earlier
// search; without that, the appended AND lines would pile up.
void TF_PesquisaGlobal5Report::MontaSqlBase() {
    Query.close();
    Query.sql().assign({"SELECT T.*  FROM (", parametrosPesquisa.Sql, ") T ", "/* Clausula WHERE */",
                        "/* Clausula ORDER BY */"});
    Query.open();
}

std::optional<std::vector<std::string>> TF_PesquisaGlobal5Report::Open() {
    const platform::ScopeExit closeQuery{[this] { Query.close(); }};
    try {
        TParametrosPesquisa& p = parametrosPesquisa;
        const bool multiple = p.utilizaMultiplasSelecao;
        std::vector<GridColumn>& gridColumns = cxGrid1DBTableView1->columns();
        pnlMultiplasSelecao->setVisible(multiple);
        gridColumns[0].visible = multiple;
        // A caller that names no flag column still gets the filter when ATIVO occurs anywhere in
        // its SQL, in any letter case.
        if (p.nomeCampoAtivo.empty() && platform::upperCase(p.Sql).find("ATIVO") != std::string::npos)
            p.nomeCampoAtivo = "ATIVO";
        pnlAtivo->setVisible(!p.nomeCampoAtivo.empty());
        gridColumns[kActiveColumn].fieldName = p.nomeCampoAtivo;
        // Hiding the boxes alone keeps pnlAtivo counted as visible, so searches still filter,
        // using the state FormShow sets: active rows only.
        chkAtivos->setVisible(!p.EscondeCheckAtivoInativo);
        chkInativos->setVisible(!p.EscondeCheckAtivoInativo);

        MontaSqlBase();
        showSearch(true);
        B_Localiza->setVisible(true);

        std::vector<std::string> fieldNames;
        for (int i = 0; i < Query.fieldCount(); ++i) {
            // In multiple mode field 0 is SEL and falls on the check box column; otherwise fields
            // shift by one and column 0 stays hidden. Without multiple selection an eleventh field
            // would need index 11, past the last index 10, and the throw ends in the catch below
            // as nullopt.
            const size_t viewColumn = static_cast<size_t>(multiple ? i : i + 1);
            if (viewColumn >= gridColumns.size())
                throw std::out_of_range("the query has more fields than the view has columns");
            gridColumns[viewColumn].fieldName = Query.field(i).fieldName();
            gridColumns[viewColumn].caption = QString::fromStdString(Query.field(i).fieldName());
            fieldNames.push_back(Query.field(i).fieldName());
        }
        std::erase_if(fieldNames,
                      [&](const std::string& c) { return platform::upperCase(c) == p.nomeCampoAtivo; });
        // Fields COD, NOME, ATIVO without multiple selection leave two names, so n is 3 and view
        // columns 1 and 2 show. Only the count is used, so the flag has to be the query's last
        // field to be the one hidden.
        const int n = static_cast<int>(fieldNames.size()) + (multiple ? 0 : 1);
        for (int i = 1; i <= 9; ++i)
            gridColumns[static_cast<size_t>(i)].visible = i < n;
        if (multiple)
            gridColumns[0].caption = QString();
        cxGrid1DBTableView1->model()->stateChanged();
        cxGrid1DBTableView1->applyColumns();
        if (fieldNames.size() > 3) {
            cxGrid1DBTableView1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
            cxGrid1DBTableView1->resizeColumnsToContents();
        } else {
            cxGrid1DBTableView1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
            cxGrid1DBTableView1->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
            cxGrid1DBTableView1->setColumnWidth(0, gridColumns[0].width);
        }
        // SEL is dropped only now because the column count and sizing above include it.
        // DefaultField therefore counts from the first field after SEL.
        if (multiple)
            fieldNames.erase(fieldNames.begin());
        fillColumns(fieldNames, p.DefaultField.toInt(), p.DefaultOperator.toInt());
        Tag = 1;
        if (showModal() != ModalResult::Ok)
            return std::nullopt;

        std::vector<std::string> values;
        // A result of one row returns all its fields even in multiple mode, SEL included.
        // Otherwise multiple mode without a tick gives an empty list, unlike the nullopt of a
        // cancel.
        if (!multiple || Query.recordCount() == 1) {
            for (int i = 0; i < Query.fieldCount(); ++i)
                values.push_back(Query.field(i).value().toString());
        } else {
            const int resultColumn = p.ResultField.toInt();
            const platform::db::Field& sel = Query.fieldByName("SEL");
            for (int row = 0; row < Query.recordCount(); ++row)
                if (Query.rowValue(row, sel.index()).toString() == "1")
                    values.push_back(Query.rowValue(row, resultColumn).toString());
        }
        LimpaParametros();
        return values;
    } catch (const std::exception&) {
        LimpaParametros();
        return std::nullopt;
    }
}

void TF_PesquisaGlobal5Report::FormShow() {
    Word_Search->setFocus();
    Word_Search->selectAll();
    chkInativos->setChecked(false);
    chkAtivos->setChecked(true);
    B_LocalizaClick();
}

void TF_PesquisaGlobal5Report::FormCloseQuery(bool&) {
    // After OK, Open still has to read ResultField, so the parameters are cleared here only for
    // the other outcomes.
    if (modalResult() != ModalResult::Ok)
        LimpaParametros();
}

void TF_PesquisaGlobal5Report::B_LocalizaClick() {
    const bool filterActive = pnlAtivo->isVisibleTo(this);
    if (filterActive && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
        showInformation("Informe uma das situações, \"Ativo\" ou \"Inativo\" !");
        return;
    }
    {
        BusyCursor busy;
        MontaSqlBase();
        replaceWhereLine();
        // The condition lands after the ORDER BY marker, which is only an SQL comment, and so
        // continues the WHERE line from replaceWhereLine. With both boxes ticked no condition is
        // needed.
        if (filterActive) {
            const std::string& activeField = parametrosPesquisa.nomeCampoAtivo;
            if (chkAtivos->isChecked() && !chkInativos->isChecked())
                Query.sql().add(" AND " + activeField + " = 1 ");
            else if (chkInativos->isChecked() && !chkAtivos->isChecked())
                Query.sql().add(" AND " + activeField + " = 0 ");
            else
                Query.sql().add("");
        }
        // MontaSqlBase left Query open on the text without conditions.
        Query.close();
        Query.open();
    }
    acceptSingleRow();
}

void TF_PesquisaGlobal5Report::markAll(int (*rule)(int current)) {
    if (!Query.active() || Query.isEmpty())
        return;
    const platform::db::Bookmark current = Query.bookmark();
    platform::db::Field& sel = Query.fieldByName("SEL");
    for (Query.first(); !Query.eof(); Query.next()) {
        Query.edit();
        // SEL text other than 1 counts as 0, so inverting an empty SEL ticks the row.
        sel.setValue(rule(sel.asString() == "1" ? 1 : 0));
        Query.post();
    }
    Query.gotoBookmark(current);
}

void TF_PesquisaGlobal5Report::b_SelecionarTodosClick() {
    markAll([](int) { return 1; });
}

void TF_PesquisaGlobal5Report::b_DesmarcarTodosClick() {
    markAll([](int) { return 0; });
}

void TF_PesquisaGlobal5Report::b_InverterSelecaoClick() {
    markAll([](int current) { return current == 1 ? 0 : 1; });
}

void TF_PesquisaGlobal5Report::cxGrid1DBTableView1DblClick() {
    if (!Query.active() || Query.isEmpty())
        return;
    // Open collects ticked rows, so this row must be ticked to be part of the result; rows ticked
    // earlier come back with it.
    if (parametrosPesquisa.utilizaMultiplasSelecao) {
        Query.edit();
        Query.fieldByName("SEL").setValue(1);
        Query.post();
    }
    B_OKClick();
}

void TF_PesquisaGlobal5Report::cxGrid1DBTableView1CustomDrawCell(const GridColumn&, int row,
                                                                 CellStyle& style) {
    // recNo counts from 1 and row from 0: record 3 is row 2. The current row returns early, so its
    // highlight wins over the red of inactive rows.
    if (row == Query.recNo() - 1) {
        style.text = Qt::white;
        style.background = QColor(10, 36, 106);
        return;
    }
    style.text = Qt::black;
    if (!pnlAtivo->isVisibleTo(this))
        return;
    const platform::db::Field* activeField = Query.findField(parametrosPesquisa.nomeCampoAtivo);
    if (!activeField || Query.rowValue(row, activeField->index()).toString() != "1")
        style.text = Qt::red;
}
