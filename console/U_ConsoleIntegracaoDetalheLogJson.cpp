#include "console/U_ConsoleIntegracaoDetalheLogJson.h"

#include <QScopeGuard>
#include <QVBoxLayout>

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
