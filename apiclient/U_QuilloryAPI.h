#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apiclient/U_DataModuleQuilloryAPI.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/http/HttpClient.h"
#include "platform/json/Json.h"
#include "platform/values/DateTime.h"
#include "platform/values/Variant.h"

// Outcome of one exchange with the slaughter-plant API.
struct TResultado {
    bool result = false;  // accepted by the API; always true in offline mode
    std::string jsonEnvio;
    std::string jsonRetorno;
    std::string mensagemRetorno;
    std::string situacaoIntegracao;  // "Executada", "Resolvido", "Falha na Execução" or "Offline"
};

// What a re-send of a logged exchange would send at this moment, built as the re-send builds it.
struct ResendPreview {
    bool runs = false;  // false when a re-send would run nothing (another API, an unknown identifier)
    std::string identifierText;
    std::string keyText;
    std::string resource;
    std::string verb;       // "PUT" or "POST"
    std::string jsonEnvio;  // the document, in the layout it would be sent in
};

enum class tOperacao { tInsere, tDelete };
enum class tModoOperacao { tonline, toffline };

// One object per row of the open query, members named by the lower-case field names in field
// order. Null fields and fields of kinds the API does not take are left out.
platform::json::Json gerarListaJSON(platform::db::Query& query);

// The documents sent to the API, built from the data module's queries.
platform::json::Json receptionDocument(TDMQuilloryAPI& dm, double id_ordem_compra_gado);
platform::json::Json slaughterScheduleDocument(TDMQuilloryAPI& dm, platform::db::DateTime data_abate);
platform::json::Json carcassWeighingsDocument(TDMQuilloryAPI& dm, double id_lote_abate);

// The client's look-ups of a resource of the API by name, and of the API itself when the resource
// is missing.
inline constexpr const char* kResourceLookupSql =
    "SELECT R.ID_INTEGRACAO_RECURSO      , A.ID_INTEGRACAO_API      , R.NOME_RECURSO"
    "      , R.STORED_PROCEDURE"
    "   FROM KRAVO_MAT.INTEGRACAO_RECURSO R INNER JOIN KRAVO_MAT.INTEGRACAO_API A"
    " ON R.ID_INTEGRACAO_API = A.ID_INTEGRACAO_API"
    "  WHERE Upper(A.NOME) = 'QUILLORYAPI'    AND R.NOME_RECURSO = :NOME_RECURSO";
inline const std::vector<std::string> kRegisteredApiLines = {
    " SELECT a.id_integracao_api ",
    "   FROM KRAVO_MAT.INTEGRACAO_API A ",
    "  WHERE Upper(A.NOME) = 'QUILLORYAPI'",
};

// Client of the slaughter-plant REST API registered in the catalogue as "QUILLORYAPI": sends plant
// data as JSON, logs every exchange and sends logged exchanges again. It owns the one data module,
// so only one client may exist at a time.
class tQuilloryApi {
  public:
    // Reads the API's address and credentials, and the deployment's CA file; throws when the address has
    // no usable port or the deployment settings cannot be read.
    explicit tQuilloryApi(platform::db::Database& dataBase);
    ~tQuilloryApi();
    tQuilloryApi(const tQuilloryApi&) = delete;
    tQuilloryApi& operator=(const tQuilloryApi&) = delete;

    TResultado integrarRecebimentoGado(double id_ordem_compra_gado, tOperacao operacao);
    TResultado integrarEscalaAbate(platform::db::DateTime data_abate, tOperacao operacao);
    TResultado integrarPesagensAbate(double id_lote_abate, platform::db::DateTime data_abate,
                                     tOperacao operacao);
    // Runs again, online, the exchange logged under the id; an empty result when there is none to run.
    TResultado resolverIntegracao(double id_log);
    // The document resolverIntegracao would send for the log row now, built from the current data by
    // the same steps; nothing is sent or logged and the client's state is left as it was. Throws
    // what the re-send would throw before sending (a key that does not read, a resource or an API
    // not registered, a query's error).
    ResendPreview previewResend(double id_log);

    // How long an exchange waits for the API's answer. The module keeps the default.
    void setReadTimeout(std::chrono::milliseconds timeout);

  protected:
    tModoOperacao FModoOperacao = tModoOperacao::tonline;

  private:
    enum class HttpVerb { Put, Post };

    // What tells one exchange from another, besides its document.
    struct Exchange {
        std::string resource;
        HttpVerb verb;
        std::string identifierText;
        std::string keyText;
    };

    // One exchange ready to run: what tells it apart and how its document is built.
    struct PreparedExchange {
        Exchange exchange;
        std::function<platform::json::Json()> buildDocument;
    };

    void carregarConfiguracaoApi();
    bool buscarRecurso(const std::string& resourceName);
    void criarClienteHttp();
    bool usesTls() const;
    // Where a request goes: FServicoHost through the proxy, or with the port for an https:// address.
    std::string requestUrl() const;
    void definirModoOperacao(int mode);
    void buscarContingencia(const platform::db::Query& configuration);
    std::string gerarTextoJSON(const platform::json::Json& object) const;
    std::string executarRequisicao(const std::string& jsonText, HttpVerb verb);
    TResultado tratarRetorno(const TResultado& exchange);
    void gravarLog(const std::string& keyText, const std::string& identifierText, const TResultado& outcome,
                   double resourceId);

    // The mode and the open contingency of the production line the configuration query is on.
    void readOperationMode(const platform::db::Query& configuration);
    // The production line uses the API: the exchange runs in the line's mode, sending or withdrawing.
    TResultado integrateInConfiguredMode(const platform::db::Query& configuration, tOperacao operacao,
                                         const std::function<void(TResultado&)>& send,
                                         const std::function<void(TResultado&)>& withdraw);
    void runExchange(TResultado& outcome, const PreparedExchange& prepared);
    // The exchange the open log row names, as a re-send runs it; none for rows of other APIs and for
    // identifiers a re-send does not know. Throws when the key does not read.
    std::optional<PreparedExchange> exchangeFromLog(const platform::db::Query& log) const;

    static PreparedExchange sendReceptionExchange(double id_ordem_compra_gado);
    static PreparedExchange deleteReceptionExchange(double id_ordem_compra_gado);
    static PreparedExchange sendSlaughterScheduleExchange(platform::db::DateTime data_abate);
    static PreparedExchange deleteSlaughterScheduleExchange(platform::db::DateTime data_abate);
    static PreparedExchange sendCarcassWeighingsExchange(double id_lote_abate);
    static PreparedExchange deleteCarcassWeighingsExchange(double id_lote_abate);

    void enviarRecebimento(TResultado& outcome, double id_ordem_compra_gado);
    void excluirRecebimento(TResultado& outcome, double id_ordem_compra_gado);
    void enviarEscalaAbate(TResultado& outcome, platform::db::DateTime data_abate);
    void excluirEscalaAbate(TResultado& outcome, platform::db::DateTime data_abate);
    void enviarPesagensAbate(TResultado& outcome, double id_lote_abate);
    void excluirPesagensAbate(TResultado& outcome, double id_lote_abate);

    // Declared first so that it goes last, after the queries that use its connection alias.
    DataModuleInstance FDataModule;
    std::unique_ptr<platform::http::HttpClient> FHttpClient;
    platform::db::Database& FDataBase;
    std::string FHost;
    std::uint16_t FPorta = 0;
    std::string FUsuario;
    std::string FSenha;
    std::string FServico;
    std::string FServicoHost;
    std::int32_t FServicoIdRecurso = 0;
    std::string SQLBuscaRecurso;
    bool FResolve = false;
    std::unique_ptr<platform::db::Query> QBuscaRecurso;
    platform::db::Variant FidQuilloryAPIContingencia;
    std::chrono::milliseconds readTimeout_ = platform::http::HttpClient::kDefaultReadTimeout;
    std::string caFile_;  // the deployment's CA file for an https:// address; empty for the system's
};
