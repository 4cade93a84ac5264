#include "console/U_ConsoleIntegracaoDetalheLogJson.h"

#include <Qsci/qsciscintilla.h>
#include <QHeaderView>
#include <QVBoxLayout>

#include "frame/U_Datamodule_Library.h"
#include "platform/jsonview/FindBar.h"
#include "platform/scope/ScopeExit.h"

TF_ConsoleIntegracaoDetalheLogJson::TF_ConsoleIntegracaoDetalheLogJson() {
    setObjectName("F_ConsoleIntegracaoDetalheLogJson");
    setWindowTitle("Console de Integração - Json");
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(583, 385);
    for (const char* line : {"select i.json_envio", "  from kravo_mat.integracao_log i     ",
                             " where i.id_integracao_log = :id_integracao_log"})
        Q_Log.sql().add(line);
    Q_Log.setCachedUpdates(true);
    for (const char* line : {"select i.json_retorno", "  from kravo_mat.integracao_log i",
                             " where i.id_integracao_log = :id_integracao_log"})
        Q_Retorno.sql().add(line);
    auto* layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    entryLabel = new QLabel(clientArea());
    entryLabel->setObjectName("entryLabel");
    entryLabel->setContentsMargins(6, 3, 6, 3);
    Memo1 = new platform::jsonview::JsonDocumentView(clientArea());
    Memo1->setObjectName("Memo1");
    layout->addWidget(entryLabel);
    layout->addWidget(Memo1);
    // At the window's designed size: long lines wrap instead of running out of sight, and the tree
    // shows each value beside its key, its type after.
    Memo1->editor()->setWrapMode(QsciScintilla::WrapWord);
    QHeaderView* treeHeader = Memo1->tree()->header();
    treeHeader->moveSection(treeHeader->visualIndex(2), 1);
    // The find bar fits the designed width in each language rather than widening the window.
    Memo1->findBar()->textBox()->setMinimumWidth(100);
    QLabel* count = Memo1->findBar()->countLabel();
    count->setMinimumWidth(60);
    count->setSizePolicy(QSizePolicy::Ignored, count->sizePolicy().verticalPolicy());
    translateCaptions();
}

platform::jsonview::ViewTexts documentViewTexts(int language) {
    platform::jsonview::ViewTexts texts;
    if (language == 2) {
        texts.tree = "Árbol";
        texts.treeHint = "Muestra u oculta el árbol del documento";
        texts.find = "Buscar";
        texts.findHint = "Buscar en el documento (Ctrl+F)";
        texts.findLabel = "Buscar:";
        texts.matchCase = "Mayúsculas/minúsculas";
        texts.wholeWord = "Palabra completa";
        texts.previousHint = "Anterior (Shift+F3)";
        texts.nextHint = "Siguiente (F3)";
        texts.closeHint = "Cerrar (Esc)";
        texts.noMatch = "Ninguna coincidencia";
        texts.matchOf = "%1 de %2";
        texts.copy = "Copiar";
        texts.copyDocument = "Copiar documento";
        texts.copyPath = "Copiar ruta";
        texts.copyPathOf = "Copiar ruta (%1)";
        texts.findMenu = "Buscar...";
        texts.showTree = "Mostrar árbol";
        texts.notJson =
            "El documento no es un JSON válido y se muestra como texto: la lectura se detuvo en la "
            "línea %1, columna %2 (%3).";
        texts.lineCut = " … (%1 bytes más en esta línea: «Copiar documento» copia el texto entero)";
        texts.documentRoot = "(documento)";
        texts.treeColumns = {"Clave", "Tipo", "Valor", "Hijos"};
        texts.kinds = {"objeto", "lista", "texto", "número", "lógico", "nulo"};
    } else if (language == 3) {
        texts.tree = "Tree";
        texts.treeHint = "Shows or hides the document's tree";
        texts.find = "Find";
        texts.findHint = "Find in the document (Ctrl+F)";
        texts.findLabel = "Find:";
        texts.matchCase = "Match case";
        texts.wholeWord = "Whole word";
        texts.previousHint = "Previous (Shift+F3)";
        texts.nextHint = "Next (F3)";
        texts.closeHint = "Close (Esc)";
        texts.noMatch = "No matches";
        texts.matchOf = "%1 of %2";
        texts.copy = "Copy";
        texts.copyDocument = "Copy document";
        texts.copyPath = "Copy path";
        texts.copyPathOf = "Copy path (%1)";
        texts.findMenu = "Find...";
        texts.showTree = "Show tree";
        texts.notJson =
            "The document is not valid JSON and is shown as text: reading stopped at line %1, "
            "column %2 (%3).";
        texts.lineCut = " … (%1 more bytes on this line: \"Copy document\" copies the whole text)";
        texts.documentRoot = "(document)";
        texts.treeColumns = {"Key", "Type", "Value", "Children"};
        texts.kinds = {"object", "array", "string", "number", "boolean", "null"};
    }
    return texts;
}

void TF_ConsoleIntegracaoDetalheLogJson::translateCaptions() {
    using Texts = platform::ui::TranslationComponent::Texts;
    const std::pair<const char*, Texts> captions[] = {
        {"F_ConsoleIntegracaoDetalheLogJson",
         {"Console de Integração - Json", "Consola de Integración - Json", "Integration Console - Json"}},
        {"B_Sair", {"&Sair", "&Salir", "E&xit"}},
        {"Sair1", {"&Sair", "&Salir", "E&xit"}},
    };
    for (const auto& [name, texts] : captions)
        siLang_F_ConsoleIntegracaoDetalheLogJson.setCaption(name, texts);
    siLang_F_ConsoleIntegracaoDetalheLogJson.setString(
        "Enviado",
        {"Registro %1 - Arquivo (Enviado)", "Registro %1 - Archivo (enviado)", "Entry %1 - File (sent)"});
    siLang_F_ConsoleIntegracaoDetalheLogJson.setString(
        "Retorno", {"Registro %1 - Arquivo (Retorno)", "Registro %1 - Archivo (respuesta)",
                    "Entry %1 - File (response)"});
    siLang_F_ConsoleIntegracaoDetalheLogJson.onTranslate([this](int language) {
        Memo1->setTexts(documentViewTexts(language));
        showEntry();
    });
    if (DataModule_Library)
        siLang_F_ConsoleIntegracaoDetalheLogJson.bind(DataModule_Library->siLangDispatcher_Main);
}

void TF_ConsoleIntegracaoDetalheLogJson::carregar_json(int p_id_integracao_log) {
    loadDocument(Q_Log, "json_envio", p_id_integracao_log);
    shownEntry_ = p_id_integracao_log;
    shownDocument_ = "Enviado";
    showEntry();
}

void TF_ConsoleIntegracaoDetalheLogJson::loadReturnedJson(int p_id_integracao_log) {
    loadDocument(Q_Retorno, "json_retorno", p_id_integracao_log);
    shownEntry_ = p_id_integracao_log;
    shownDocument_ = "Retorno";
    showEntry();
}

void TF_ConsoleIntegracaoDetalheLogJson::showEntry() {
    entryLabel->setVisible(shownEntry_ > 0);
    if (shownEntry_ > 0)
        entryLabel->setText(
            QString::fromStdString(siLang_F_ConsoleIntegracaoDetalheLogJson.string(shownDocument_))
                .arg(shownEntry_));
}

void TF_ConsoleIntegracaoDetalheLogJson::loadDocument(platform::db::Query& query, const char* fieldName,
                                                      int p_id_integracao_log) {
    // The query holds the whole document only while it is copied.
    const platform::ScopeExit closeQuery{[&query] { query.close(); }};
    query.close();
    query.paramByName("id_integracao_log").setInteger(p_id_integracao_log);
    query.open();
    Memo1->setDocument(query.fieldByName(fieldName).asString());
    // The keys as wide as the shown ones need, so that the values beside them show.
    Memo1->tree()->resizeColumnToContents(0);
}
