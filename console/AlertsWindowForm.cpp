/*
 * Builds the widgets of the alerts window and connects them to the class's methods. createLayout
 * gives each list, field and button an object name, and the tables and text loading reach the
 * widgets through those names. Two signals then drive the window: a change of the current rule
 * runs showRule, and a change of the API runs fillResources. translateCaptions loads the texts
 * and, once the rules have been read, has a language change read everything again.
 */
#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "console/AlertsWindow.h"
#include "console/AlertsWindowForm.h"
#include "frame/U_Datamodule_Library.h"

// The alerts window made from its description: the tool strip's buttons, found again by name for
// the handlers, the lists, the rule editor and its texts.

using namespace platform::ui;
using namespace alerts_window;

void AlertsWindow::createLayout() {
    toolStrip_.add(kToolStrip, *this);
    // These lookups go by object name, so they have to follow the add above that makes the
    // buttons.
    B_Novo = &child<SpeedButton>(*this, "B_Novo");
    B_Salvar = &child<SpeedButton>(*this, "B_Salvar");
    B_Excluir = &child<SpeedButton>(*this, "B_Excluir");
    B_Atualizar = &child<SpeedButton>(*this, "B_Atualizar");
    for (const auto& [button, glyph] : kGlyphs)
        child<SpeedButton>(*this, button).setGlyph(glyph);
    bindCommands(*this, kCommands);

    QWidget* area = clientArea();
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(6, 4, 6, 4);
    const QFont listFont("Verdana", 8);
    lbRegras = new QLabel("Regras", area);
    lbRegras->setObjectName("lbRegras");
    lbRegras->setStyleSheet("font-weight: bold;");
    ruleList = new QTreeWidget(area);
    ruleList->setObjectName("ruleList");
    ruleList->setRootIsDecorated(false);
    ruleList->setUniformRowHeights(true);
    ruleList->setFont(listFont);
    // The signal also comes when code changes the current item, and the new item may be null, so
    // filling or emptying the list can run showRule too.
    QObject::connect(ruleList, &QTreeWidget::currentItemChanged, this, [this] { showRule(); });

    auto* editor = new QWidget(area);
    auto* columns = new QHBoxLayout(editor);
    columns->setContentsMargins(0, 0, 0, 0);
    // EditorRow::Side indexes this array: Left is 0 and Right is 1. The layouts start without a
    // parent, and addLayout below hands them to columns.
    QFormLayout* const sides[] = {new QFormLayout, new QFormLayout};
    columns->addLayout(sides[EditorRow::Left], 1);
    columns->addLayout(sides[EditorRow::Right], 1);
    cbApi = new QComboBox(editor);
    cbApi->setObjectName("cbApi");
    cbRecurso = new QComboBox(editor);
    cbRecurso->setObjectName("cbRecurso");
    edNome = new QLineEdit(editor);
    edNome->setObjectName("edNome");
    edNome->setMaxLength(100);
    cbTipo = new QComboBox(editor);
    cbTipo->setObjectName("cbTipo");
    // The code goes in as both text and item data. The text may be replaced by a translation,
    // while the data does not depend on the language.
    for (const RuleKind& kind : kRuleKinds)
        cbTipo->addItem(kind.value, QString(kind.value));
    edQuantidade = new QSpinBox(editor);
    edQuantidade->setObjectName("edQuantidade");
    // A spin box clamps what it is given, so a stored value of 0 would show as 1.
    edQuantidade->setRange(1, 1000000);
    edMinutos = new QSpinBox(editor);
    edMinutos->setObjectName("edMinutos");
    // The upper bound is 3650 days in minutes (3650 x 1440); the quiet period below stops at 365
    // days, 525600.
    edMinutos->setRange(1, 5256000);
    edSilencio = new QSpinBox(editor);
    edSilencio->setObjectName("edSilencio");
    edSilencio->setRange(1, 525600);
    edEmails = new QLineEdit(editor);
    edEmails->setObjectName("edEmails");
    edEmails->setMaxLength(2000);
    edWebhook = new QLineEdit(editor);
    edWebhook->setObjectName("edWebhook");
    edWebhook->setMaxLength(400);
    edSegredo = new QLineEdit(editor);
    edSegredo->setObjectName("edSegredo");
    edSegredo->setEchoMode(QLineEdit::Password);
    edSegredo->setMaxLength(200);
    ckAtivo = new QCheckBox("Ativo", editor);
    ckAtivo->setObjectName("ckAtivo");
    // Each control named in kEditorRows must already exist under editor with that object name. The
    // first row, for example, puts the label lbApi beside cbApi in sides[0].
    for (const EditorRow& row : kEditorRows) {
        auto* label = new QLabel(row.caption, editor);
        label->setObjectName(row.label);
        QWidget* field = &child<QWidget>(*editor, row.control);
        label->setBuddy(field);
        sides[row.side]->addRow(label, field);
    }
    // Added after the loop so that it ends the right column. The check box carries its own text,
    // hence the empty label.
    sides[EditorRow::Right]->addRow(QString(), ckAtivo);
    // Adding the first item to an empty combo box, or clearing a filled one, changes the index as
    // well, so filling cbApi from code also runs fillResources.
    QObject::connect(cbApi, &QComboBox::currentIndexChanged, this, [this] { fillResources(); });

    lbEntregas = new QLabel("Entregas", area);
    lbEntregas->setObjectName("lbEntregas");
    lbEntregas->setStyleSheet("font-weight: bold;");
    deliveryList = new QTreeWidget(area);
    deliveryList->setObjectName("deliveryList");
    deliveryList->setRootIsDecorated(false);
    deliveryList->setUniformRowHeights(true);
    deliveryList->setFont(listFont);
    // The order of these calls sets the order on screen, whatever the order of creation. Only the
    // lists have a stretch, so they share the spare height 2 to 3: of 500 pixels, 200 go to the
    // rules and 300 to the deliveries.
    layout->addWidget(lbRegras);
    layout->addWidget(ruleList, 2);
    layout->addWidget(editor);
    layout->addWidget(lbEntregas);
    layout->addWidget(deliveryList, 3);
}

void AlertsWindow::translateCaptions() {
    loadTexts(siLang_Alertas, kTexts);
    loadItems(siLang_Alertas, "cbTipo", kRuleKinds);
    // Before the first read there is nothing to show again, so the callback waits for Q_Regras to
    // be active.
    siLang_Alertas.onTranslate([this](int) {
        if (Q_Regras.active())
            refresh();
    });
    // Without the library data module the window is not bound to the main language dispatcher.
    if (DataModule_Library)
        siLang_Alertas.bind(DataModule_Library->siLangDispatcher_Main);
}
