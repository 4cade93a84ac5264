#include "console/U_ConsoleIntegracaoDetalheLogJson.h"

#include <QScopeGuard>
#include <QVBoxLayout>

#include "frame/U_Datamodule_Library.h"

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
    traduzLegendas();
}

void TF_ConsoleIntegracaoDetalheLogJson::traduzLegendas() {
    using Texts = platform::ui::TranslationComponent::Texts;
    const std::pair<const char*, Texts> legendas[] = {
        {"F_ConsoleIntegracaoDetalheLogJson",
         {"Console de Integração - Json", "Consola de Integración - Json", "Integration Console - Json"}},
        {"B_Sair", {"&Sair", "&Salir", "E&xit"}},
        {"Sair1", {"&Sair", "&Salir", "E&xit"}},
        {"TreeButton", {"Árvore", "Árbol", "Tree"}},
        {"FindButton", {"Localizar", "Buscar", "Find"}},
        {"FindMatchCase", {"Maiúsculas/minúsculas", "Mayúsculas/minúsculas", "Match case"}},
        {"FindWholeWord", {"Palavra inteira", "Palabra completa", "Whole word"}},
    };
    for (const auto& [nome, textos] : legendas)
        siLang_F_ConsoleIntegracaoDetalheLogJson.setCaption(nome, textos);
    const std::pair<const char*, Texts> dicas[] = {
        {"TreeButton",
         {"Mostra ou esconde a árvore do documento", "Muestra u oculta el árbol del documento",
          "Shows or hides the document's tree"}},
        {"FindButton",
         {"Localizar no documento (Ctrl+F)", "Buscar en el documento (Ctrl+F)",
          "Find in the document (Ctrl+F)"}},
        {"FindPrevious", {"Anterior (Shift+F3)", "Anterior (Shift+F3)", "Previous (Shift+F3)"}},
        {"FindNext", {"Próxima (F3)", "Siguiente (F3)", "Next (F3)"}},
        {"FindClose", {"Fechar (Esc)", "Cerrar (Esc)", "Close (Esc)"}},
    };
    for (const auto& [nome, textos] : dicas)
        siLang_F_ConsoleIntegracaoDetalheLogJson.setHint(nome, textos);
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
    const auto fecha = qScopeGuard([&consulta] { consulta.close(); });
    consulta.close();
    consulta.paramByName("id_integracao_log").setInteger(p_id_integracao_log);
    consulta.open();
    Memo1->setDocument(consulta.fieldByName(campo).asString());
}
