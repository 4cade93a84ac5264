#include "framework/C_PesquisaPalavra.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/text/Text.h"
#include "platform/ui/Application.h"

using namespace platform::ui;
using platform::db::Query;

namespace {

constexpr const char* kMarcadorWhere = "/* Clausula WHERE */";
constexpr const char* kMarcadorOrderBy = "/* Clausula ORDER BY */";

int lastLineWith(const Query& q, const char* marcador) {
    int achada = -1;
    for (int i = 0; i < q.sql().count(); ++i)
        if (q.sql()[i].find(marcador) != std::string::npos)
            achada = i;
    return achada;
}

}  // namespace

std::string Predicado(const std::string& operador, const std::string& valor) {
    const std::string palavra(platform::trimmed(valor));
    if (operador == "Contendo")
        return "LIKE " + platform::quoted("%" + palavra + "%", '\'') + " ";
    if (operador == "Iniciado")
        return "LIKE " + platform::quoted(palavra + "%", '\'') + " ";
    if (operador == "Finalizado")
        return "LIKE " + platform::quoted("%" + palavra, '\'') + " ";
    return operador + " " + platform::quoted(palavra, '\'') + " ";
}

SearchHeader buildSearchHeader(QWidget& janela, ToolStrip& barra) {
    janela.setWindowTitle("Pesquisa ");
    auto* layout = new QVBoxLayout(&janela);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(barra.Panel_ToolBar);
    auto* ok = new SpeedButton(barra.ToolBar1, "B_OK", "&OK");
    auto* cancela = new SpeedButton(barra.ToolBar1, "B_Cancela", "&Cancela");
    barra.addSeparator("Panel_Separator_1", 5);
    barra.add(ok);
    barra.add(cancela);
    return {layout, ok, cancela};
}

DataGrid* createSearchGrid(QWidget* parent, platform::db::DataSource& source,
                           std::function<void(GridColumn&)> cliqueTitulo) {
    auto* grade = new DataGrid(parent, "DBGrid1");
    QFont titulo = grade->horizontalHeader()->font();
    titulo.setBold(true);
    grade->horizontalHeader()->setFont(titulo);
    grade->setDataSource(&source);
    grade->setReadOnly(true);
    grade->onTitleClick = std::move(cliqueTitulo);
    return grade;
}

void columnsFromQuery(DataGrid& grade, const Query& query) {
    grade.columns().clear();
    for (int i = 0; i < query.fieldCount(); ++i) {
        const std::string& nome = query.field(i).fieldName();
        grade.columns().push_back({nome, nome, QString::fromStdString(nome)});
    }
    grade.model()->stateChanged();
    grade.resizeColumnsToContents();
    for (int i = 0; i < static_cast<int>(grade.columns().size()); ++i) {
        const int width = std::clamp(grade.columnWidth(i) + 8, 50, 320);
        grade.columns()[i].width = width;
        grade.setColumnWidth(i, width);
    }
}

TF_PesquisaPalavra::TF_PesquisaPalavra(const char* name, const OperatorList& operadores) : toolStrip_(this) {
    setObjectName(name);
    resize(620, 430);
    const SearchHeader cabecalho = buildSearchHeader(*this, toolStrip_);
    QVBoxLayout* layout = cabecalho.layout;
    B_OK = cabecalho.B_OK;
    B_Cancela = cabecalho.B_Cancela;
    B_OK->onClick = [this] { B_OKClick(); };
    B_Cancela->onClick = [this] { B_CancelaClick(); };

    Panel1 = new Panel(this, "Panel1");
    Panel1->setFrameShape(QFrame::StyledPanel);
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox1->setMinimumWidth(150);
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName("ComboBox2");
    for (const char* operador : operadores)
        ComboBox2->addItem(operador);
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName("Word_Search");
    RadioMaiuscula = new QRadioButton("&Maiúsculas", Panel1);
    RadioMaiuscula->setObjectName("RadioMaiuscula");
    RadioMaiuscula->setChecked(true);
    RadioMinuscula = new QRadioButton("Mi&núsculas", Panel1);
    RadioMinuscula->setObjectName("RadioMinuscula");
    RadioIdentico = new QRadioButton("&Idêntico", Panel1);
    RadioIdentico->setObjectName("RadioIdentico");
    auto* panelLayout = new QGridLayout(Panel1);
    panelLayout->setContentsMargins(6, 6, 6, 6);
    panelLayout->addWidget(ComboBox1, 0, 0);
    panelLayout->addWidget(ComboBox2, 0, 1);
    panelLayout->addWidget(Word_Search, 0, 2);
    auto* caixa = new QHBoxLayout;
    caixa->addWidget(RadioMaiuscula);
    caixa->addWidget(RadioMinuscula);
    caixa->addWidget(RadioIdentico);
    caixa->addStretch();
    panelLayout->addLayout(caixa, 1, 0, 1, 3);
    panelLayout->setColumnStretch(2, 1);
    layout->addWidget(Panel1);

    clientArea_ = new QWidget(this);
    clientArea_->setObjectName("ClientArea");
    layout->addWidget(clientArea_, 1);

    PopupMenu1 = new PopupMenu(this, "PopupMenu1");
    Pesquisar1 = &PopupMenu1->addItem("Pesquisar1", "&Pesquisar", QKeySequence(Qt::Key_F3));
    PopupMenu1->addSeparatorItem("N1");
    OK1 = &PopupMenu1->addItem("OK1", "OK", QKeySequence(Qt::Key_Return));
    Cancela1 = &PopupMenu1->addItem("Cancela1", "Cancela", QKeySequence(Qt::Key_Escape));
    setPopupMenu(PopupMenu1);
    OK1->onClick = [this] { B_OKClick(); };
    Cancela1->onClick = [this] { B_CancelaClick(); };
}

void TF_PesquisaPalavra::placeResults(QAbstractItemView* grid, std::function<void()> onDoubleClick) {
    results_ = grid;
    connectDispatched(grid, &QAbstractItemView::doubleClicked, this, std::move(onDoubleClick));
    removeAction(OK1);
    grid->addAction(OK1);
    OK1->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, PopupMenu1,
            [this, grid](const QPoint& pos) { PopupMenu1->popup(grid->mapToGlobal(pos)); });
    auto* layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid, 1);
}

WordSearchWithLocate::WordSearchWithLocate(const char* name, const OperatorList& operadores)
    : TF_PesquisaPalavra(name, operadores) {
    B_Localiza = new SpeedButton(toolStrip_.ToolBar1, "B_Localiza", "&Localizar", "Localiza um registro");
    toolStrip_.add(B_Localiza);
    B_Localiza->setEnabled(false);
    B_Localiza->onClick = [this] { B_LocalizaClick(); };
    Pesquisar1->setText("&Localizar");
    Pesquisar1->onClick = [this] { B_LocalizaClick(); };
    connectDispatched(Word_Search, &QLineEdit::textChanged, this, [this] { Word_SearchChange(); });
    PopupMenu2 = new PopupMenu(Word_Search, "PopupMenu2");
    Localizar1 = &PopupMenu2->addItem("Localizar1", "Localizar", QKeySequence(Qt::Key_Return));
    Localizar1->setShortcutContext(Qt::WidgetShortcut);
    Word_Search->addAction(Localizar1);
    Localizar1->onClick = [this] { Localizar1Click(); };
}

void WordSearchWithLocate::Word_SearchChange() {
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

void WordSearchWithLocate::Localizar1Click() {
    B_LocalizaClick();
    results()->setFocus();
}

void TF_PesquisaPalavra::B_OKClick() {
    setModalResult(ModalResult::Ok);
}

void TF_PesquisaPalavra::B_CancelaClick() {
    setModalResult(ModalResult::Cancel);
}

void TF_PesquisaPalavra::acceptSingleRow() {
    if (Query.isEmpty())
        return;
    Query.first();
    if (Query.recordCount() == 1)
        B_OKClick();
}

void TF_PesquisaPalavra::showSearch(bool visivel) {
    Panel1->setVisible(visivel);
    Pesquisar1->setEnabled(visivel);
}

void TF_PesquisaPalavra::fillColumns(const std::vector<std::string>& campos, int DefaultField,
                                     int DefaultOperator) {
    ComboBox1->clear();
    for (const std::string& campo : campos)
        ComboBox1->addItem(QString::fromStdString(campo));
    ComboBox1->setCurrentIndex(DefaultField - 1 < ComboBox1->count() ? DefaultField - 1 : -1);
    ComboBox2->setCurrentIndex(DefaultOperator - 1 < ComboBox2->count() ? DefaultOperator - 1 : -1);
}

void TF_PesquisaPalavra::replaceWhereLine() {
    const int where = lastLineWith(Query, kMarcadorWhere);
    const int orderBy = lastLineWith(Query, kMarcadorOrderBy);
    std::vector<std::string> linhas = Query.sql().lines();
    if (where >= 0)
        linhas.erase(linhas.begin() + where, linhas.begin() + (orderBy > where ? orderBy : where + 1));

    const std::string campo = platform::quoted(ComboBox1->currentText().toStdString(), '"');
    std::string palavra = Word_Search->text().toStdString();
    std::string expressao = campo;
    if (RadioMaiuscula->isChecked()) {
        palavra = platform::upperCase(palavra);  // accented letters stay as typed
        expressao = "Upper(" + campo + ")";
    } else if (RadioMinuscula->isChecked()) {
        palavra = platform::lowerCase(palavra);
        expressao = "Lower(" + campo + ")";
    }
    const std::string linhaWhere =
        "WHERE " + expressao + " " + Predicado(ComboBox2->currentText().toStdString(), palavra);
    const int lugar = where >= 0 ? where : orderBy >= 0 ? orderBy : static_cast<int>(linhas.size());
    const auto posicao = linhas.begin() + lugar;
    linhas.insert(linhas.insert(posicao, kMarcadorWhere) + 1, linhaWhere);
    Query.sql().assign(linhas);
}
