#include "console/U_ConsoleIntegracaoDetalheLogJson.h"

#include <QVBoxLayout>

#include "frame/U_Datamodule_Library.h"
#include "platform/scope/ScopeExit.h"

TF_ConsoleIntegracaoDetalheLogJson::TF_ConsoleIntegracaoDetalheLogJson() {
    setObjectName("F_ConsoleIntegracaoDetalheLogJson");
    setWindowTitle("Console de Integração - Json");
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(583, 385);
    for (const char* linha : {"select i.json_envio", "  from kravo_mat.integracao_log i     ",
                              " where i.id_integracao_log = :id_integracao_log"})
        Q_Log.sql().add(linha);
    Q_Log.setCachedUpdates(true);
    for (const char* linha : {"select i.json_retorno", "  from kravo_mat.integracao_log i",
                              " where i.id_integracao_log = :id_integracao_log"})
        Q_Retorno.sql().add(linha);
    auto* layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    Memo1 = new platform::jsonview::JsonDocumentView(clientArea());
    Memo1->setObjectName("Memo1");
    layout->addWidget(Memo1);
    translateCaptions();
}

platform::jsonview::ViewTexts documentViewTexts(int idioma) {
    platform::jsonview::ViewTexts textos;
    if (idioma == 2) {
        textos.tree = "Árbol";
        textos.treeHint = "Muestra u oculta el árbol del documento";
        textos.find = "Buscar";
        textos.findHint = "Buscar en el documento (Ctrl+F)";
        textos.findLabel = "Buscar:";
        textos.matchCase = "Mayúsculas/minúsculas";
        textos.wholeWord = "Palabra completa";
        textos.previousHint = "Anterior (Shift+F3)";
        textos.nextHint = "Siguiente (F3)";
        textos.closeHint = "Cerrar (Esc)";
        textos.noMatch = "Ninguna coincidencia";
        textos.matchOf = "%1 de %2";
        textos.copy = "Copiar";
        textos.copyDocument = "Copiar documento";
        textos.copyPath = "Copiar ruta";
        textos.copyPathOf = "Copiar ruta (%1)";
        textos.findMenu = "Buscar...";
        textos.showTree = "Mostrar árbol";
        textos.notJson =
            "El documento no es un JSON válido y se muestra como texto: la lectura se detuvo en la "
            "línea %1, columna %2 (%3).";
        textos.documentRoot = "(documento)";
        textos.treeColumns = {"Clave", "Tipo", "Valor", "Hijos"};
        textos.kinds = {"objeto", "lista", "texto", "número", "lógico", "nulo"};
    } else if (idioma == 3) {
        textos.tree = "Tree";
        textos.treeHint = "Shows or hides the document's tree";
        textos.find = "Find";
        textos.findHint = "Find in the document (Ctrl+F)";
        textos.findLabel = "Find:";
        textos.matchCase = "Match case";
        textos.wholeWord = "Whole word";
        textos.previousHint = "Previous (Shift+F3)";
        textos.nextHint = "Next (F3)";
        textos.closeHint = "Close (Esc)";
        textos.noMatch = "No matches";
        textos.matchOf = "%1 of %2";
        textos.copy = "Copy";
        textos.copyDocument = "Copy document";
        textos.copyPath = "Copy path";
        textos.copyPathOf = "Copy path (%1)";
        textos.findMenu = "Find...";
        textos.showTree = "Show tree";
        textos.notJson =
            "The document is not valid JSON and is shown as text: reading stopped at line %1, "
            "column %2 (%3).";
        textos.documentRoot = "(document)";
        textos.treeColumns = {"Key", "Type", "Value", "Children"};
        textos.kinds = {"object", "array", "string", "number", "boolean", "null"};
    }
    return textos;
}

void TF_ConsoleIntegracaoDetalheLogJson::translateCaptions() {
    using Texts = platform::ui::TranslationComponent::Texts;
    const std::pair<const char*, Texts> legendas[] = {
        {"F_ConsoleIntegracaoDetalheLogJson",
         {"Console de Integração - Json", "Consola de Integración - Json", "Integration Console - Json"}},
        {"B_Sair", {"&Sair", "&Salir", "E&xit"}},
        {"Sair1", {"&Sair", "&Salir", "E&xit"}},
    };
    for (const auto& [nome, textos] : legendas)
        siLang_F_ConsoleIntegracaoDetalheLogJson.setCaption(nome, textos);
    siLang_F_ConsoleIntegracaoDetalheLogJson.onTranslate(
        [this](int idioma) { Memo1->setTexts(documentViewTexts(idioma)); });
    if (DataModule_Library)
        siLang_F_ConsoleIntegracaoDetalheLogJson.bind(DataModule_Library->siLangDispatcher_Main);
}

void TF_ConsoleIntegracaoDetalheLogJson::carregar_json(int p_id_integracao_log) {
    carrega(Q_Log, "json_envio", p_id_integracao_log);
}

void TF_ConsoleIntegracaoDetalheLogJson::carregar_json_retorno(int p_id_integracao_log) {
    carrega(Q_Retorno, "json_retorno", p_id_integracao_log);
}

void TF_ConsoleIntegracaoDetalheLogJson::carrega(platform::db::Query& consulta, const char* campo,
                                                 int p_id_integracao_log) {
    // The query holds the whole document only while it is copied.
    const platform::ScopeExit fecha{[&consulta] { consulta.close(); }};
    consulta.close();
    consulta.paramByName("id_integracao_log").setInteger(p_id_integracao_log);
    consulta.open();
    Memo1->setDocument(consulta.fieldByName(campo).asString());
}
