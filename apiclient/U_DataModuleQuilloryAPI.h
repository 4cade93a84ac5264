#pragma once

#include <memory>

#include "platform/db/Query.h"

// The queries of the plant API client, all on the connection alias "data_base". The client creates
// the one instance and publishes it in DMQuilloryAPI for as long as it lives.
class TDMQuilloryAPI {
  public:
    TDMQuilloryAPI();

    platform::db::Query Q_InsereLog{"data_base"};
    platform::db::Query Q_LinhaProducao{"data_base"};
    platform::db::Query Q_LinhaProducaoOrdemCompra{"data_base"};
    platform::db::Query Q_QuilloryApi_Contingencia{"data_base"};
    platform::db::Query q_log_integracao{"data_base"};
    platform::db::Query Q_OrdemCompraGado{"data_base"};
    platform::db::Query Q_recebimento_cnpj{"data_base"};
    platform::db::Query q_recebimento_gado{"data_base"};
    platform::db::Query q_recebimento_gado_item{"data_base"};
    platform::db::Query q_recebimento_curral{"data_base"};
    platform::db::Query q_recebimento_balancao{"data_base"};
    platform::db::Query q_recebimento_nota_produtor{"data_base"};
    platform::db::Query q_recebimento_nota_produtor_item{"data_base"};
    platform::db::Query q_lote_abate{"data_base"};
    platform::db::Query q_lote_abate_curral{"data_base"};
    platform::db::Query q_lote_abate_cnpj{"data_base"};
    platform::db::Query q_carcaca_pesagem{"data_base"};
    platform::db::Query q_carcaca_pesagem_lote{"data_base"};
};

extern TDMQuilloryAPI* DMQuilloryAPI;

// Creates the data module and publishes it in DMQuilloryAPI for as long as it lives. A second one
// while the first lives is refused: both would share, and the first would free, the one instance.
class DataModuleInstance {
  public:
    DataModuleInstance();
    ~DataModuleInstance();
    DataModuleInstance(const DataModuleInstance&) = delete;
    DataModuleInstance& operator=(const DataModuleInstance&) = delete;

  private:
    std::unique_ptr<TDMQuilloryAPI> dataModule_;
};
