#include "console/U_ConsoleIntegracaoDetalheLogJson.h"

#include <QVBoxLayout>

TF_ConsoleIntegracaoDetalheLogJson::TF_ConsoleIntegracaoDetalheLogJson() {
    setObjectName("F_ConsoleIntegracaoDetalheLogJson");
    setWindowTitle("Console de Integração - Json");
    resize(583, 385);
    for (const char* linha : {"select i.json_envio", "  from kravo_mat.integracao_log i     ",
                              " where i.id_integracao_log = :id_integracao_log"})
        Q_Log.sql().add(linha);
    Q_Log.setCachedUpdates(true);
    auto* layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    Memo1 = new QPlainTextEdit(clientArea());
    Memo1->setObjectName("Memo1");
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(Memo1);
}

void TF_ConsoleIntegracaoDetalheLogJson::carregar_json(int p_id_integracao_log) {
    // The query holds the whole document only while it is copied.
    struct Fecha {
        platform::db::Query& q;
        ~Fecha() { q.close(); }
    } fecha{Q_Log};
    Q_Log.close();
    Q_Log.paramByName("id_integracao_log").setInteger(p_id_integracao_log);
    Q_Log.open();
    Memo1->setPlainText(QString::fromStdString(Q_Log.fieldByName("json_envio").asString()));
}
