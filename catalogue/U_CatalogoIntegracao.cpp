#include "catalogue/U_CatalogoIntegracao.h"

#include <initializer_list>
#include <stdexcept>
#include <string_view>

#include "platform/db/Query.h"
#include "platform/text/Text.h"

namespace catalogue {
namespace {

using platform::db::Query;

void withLines(Query& q, std::initializer_list<std::string> linhas) {
    for (const std::string& linha : linhas)
        q.sql().add(linha);
}

bool hasRow(const std::string& sql) {
    Query q("Data_Base");
    q.sql().add(sql);
    q.open();
    return !q.isEmpty();
}

void runBlockLines(std::initializer_list<std::string> linhas) {
    Query q("Data_Base");
    withLines(q, linhas);
    q.execSql();
}

// The pieces of a target, read as the job queue reads its blocks: names (in lower case), numbers,
// texts between single quotes with '' for a quote, and the punctuation ( ) , . + - * /. Anything
// else (other quotes, comments, semicolons) is refused, so no text ends where the server would see
// it end differently.
struct TargetPart {
    enum Tipo { Nome, Numero, Texto, Pontuacao } tipo;
    std::string texto;
    bool pontuacao(char c) const { return tipo == Pontuacao && texto.size() == 1 && texto[0] == c; }
};

bool isNameChar(char c, bool inicio) {
    const bool letra = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    return letra || (!inicio && ((c >= '0' && c <= '9') || c == '$' || c == '#'));
}

bool digito(char c) {
    return c >= '0' && c <= '9';
}

std::size_t endOfDigits(const std::string& s, std::size_t i) {
    while (i < s.size() && digito(s[i]))
        ++i;
    return i;
}

std::vector<TargetPart> targetParts(const std::string& alvo) {
    std::vector<TargetPart> pecas;
    std::size_t i = 0;
    while (i < alvo.size()) {
        const char c = alvo[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            ++i;
        } else if (alvo.compare(i, 2, "--") == 0 || alvo.compare(i, 2, "/*") == 0) {
            throw std::invalid_argument("comentários não são permitidos");
        } else if (isNameChar(c, true)) {
            std::size_t fim = i + 1;
            while (fim < alvo.size() && isNameChar(alvo[fim], false))
                ++fim;
            pecas.push_back({TargetPart::Nome, platform::lowerCase(alvo.substr(i, fim - i))});
            i = fim;
        } else if (digito(c) || (c == '.' && i + 1 < alvo.size() && digito(alvo[i + 1]))) {
            std::size_t fim = endOfDigits(alvo, i);
            if (fim < alvo.size() && alvo[fim] == '.' && fim + 1 < alvo.size() && digito(alvo[fim + 1]))
                fim = endOfDigits(alvo, fim + 1);
            pecas.push_back({TargetPart::Numero, alvo.substr(i, fim - i)});
            i = fim;
        } else if (c == '\'') {
            std::size_t fim = i + 1;
            while (true) {
                fim = alvo.find('\'', fim);
                if (fim == std::string::npos)
                    throw std::invalid_argument("um texto não fecha suas aspas");
                if (fim + 1 < alvo.size() && alvo[fim + 1] == '\'') {
                    fim += 2;
                    continue;
                }
                break;
            }
            pecas.push_back({TargetPart::Texto, alvo.substr(i, fim + 1 - i)});
            i = fim + 1;
        } else if (std::string_view("(),.+-*/").find(c) != std::string_view::npos) {
            pecas.push_back({TargetPart::Pontuacao, std::string(1, c)});
            ++i;
        } else {
            throw std::invalid_argument(std::string("o caractere \"") + c + "\" não é permitido");
        }
    }
    return pecas;
}

// The position after the argument list that opens at pecas[abre]: texts, numbers, NULL, SYSDATE,
// arithmetic, commas and parentheses.
std::size_t afterArguments(const std::vector<TargetPart>& pecas, std::size_t abre) {
    int profundidade = 0;
    for (std::size_t i = abre; i < pecas.size(); ++i) {
        const TargetPart& peca = pecas[i];
        if (peca.pontuacao('('))
            ++profundidade;
        else if (peca.pontuacao(')') && --profundidade == 0)
            return i + 1;
        else if (peca.tipo == TargetPart::Nome && peca.texto != "null" && peca.texto != "sysdate")
            throw std::invalid_argument("o argumento \"" + peca.texto + "\" não é um valor literal");
        else if (peca.pontuacao('.'))
            throw std::invalid_argument("um argumento não é um valor literal");
    }
    throw std::invalid_argument("um parêntese não fecha");
}

}  // namespace

bool jobExists(int job, JobLookup forma) {
    const std::string numero = std::to_string(job);
    if (forma == JobLookup::WithCountAlias)
        return hasRow("  SELECT 1 QTDE          FROM DBA_JOBS       WHERE JOB = " + numero);
    return hasRow("  SELECT 1               FROM DBA_JOBS       WHERE JOB = " + numero);
}

int nextJobNumber() {
    Query q("Data_Base");
    q.sql().add("  SELECT max(JOB) maior_job         FROM DBA_JOBS    ");
    q.open();
    const platform::db::Field& maior = q.fieldByName("MAIOR_JOB");
    return (maior.isNull() ? 0 : maior.asInteger()) + 1;
}

void createJob(int job, platform::db::DateTime proximaExecucao, const std::string& intervalo,
               const std::string& blocoExecutado) {
    Query q("Data_Base");
    withLines(q, {"  BEGIN",
                  "     KRAVO_MAT.PKG_INTEGRACAO_RECURSO.CRIAR_JOB_INTEGRACAO_RECURSO(:job , :p_nextDate, "
                  ":p_interval , "
                  ":p_what); ",
                  "  END;"});
    q.paramByName("job").setFloat(job);
    q.paramByName("p_nextDate").setDateTime(proximaExecucao);
    q.paramByName("p_interval").setString(intervalo);
    q.paramByName("p_what").setString(blocoExecutado);
    q.execSql();
}

void removeJob(int job) {
    runBlockLines(
        {"BEGIN",
         "  KRAVO_MAT.PKG_INTEGRACAO_RECURSO.DROP_JOB_INTEGRACAO_RECURSO(" + std::to_string(job) + "); ",
         "END;"});
}

void runJob(int job) {
    runBlockLines(
        {"BEGIN", "  KRAVO_MAT.PKG_INTEGRACAO_RECURSO.EXECUTA_JOB(" + std::to_string(job) + "); ", "END;"});
}

TargetRefused::TargetRefused(const std::string& recurso, const std::string& alvo, const std::string& motivo)
    : std::runtime_error("O alvo do recurso \"" + recurso + "\" não foi executado: " + motivo +
                         ". Um alvo é uma única chamada de procedimento com argumentos literais (" + alvo +
                         ").") {}

void requireSingleCall(const std::string& recurso, const std::string& alvo) {
    try {
        const std::vector<TargetPart> pecas = targetParts(alvo);
        std::size_t i = 0;
        for (int partes = 0;; ++partes) {
            if (partes == 3 || i == pecas.size() || pecas[i].tipo != TargetPart::Nome ||
                pecas[i].texto == "begin" || pecas[i].texto == "end")
                throw std::invalid_argument("o nome do procedimento é inválido");
            if (++i == pecas.size() || !pecas[i].pontuacao('.'))
                break;
            ++i;
        }
        if (i < pecas.size() && pecas[i].pontuacao('('))
            i = afterArguments(pecas, i);
        if (i != pecas.size())
            throw std::invalid_argument("há texto depois da chamada: \"" + pecas[i].texto + "\"");
    } catch (const std::invalid_argument& e) {
        throw TargetRefused(recurso, alvo, e.what());
    }
}

void runOnDemand(const std::string& recurso, const std::string& storedProcedure) {
    requireSingleCall(recurso, storedProcedure);
    runBlockLines({"BEGIN", "  " + storedProcedure + "; ", "END;"});
}

void runInitialLoad(const std::string& recurso, const std::string& storedProcedure,
                    double idIntegracaoRecurso) {
    const std::string procedimento = storedProcedure.substr(0, storedProcedure.find('('));
    requireSingleCall(recurso, procedimento);
    Query q("Data_Base");
    withLines(q, {"BEGIN", "  " + procedimento + "(:ID, :INICIAL);", "END;"});
    q.paramByName("ID").setFloat(idIntegracaoRecurso);
    q.paramByName("INICIAL").setString("S");
    q.execSql();
}

void runResolution(const std::string& recurso, const std::string& procedimentoResolve, long long id) {
    requireSingleCall(recurso, procedimentoResolve);
    runBlockLines({"BEGIN", "  " + procedimentoResolve + "(" + std::to_string(id) + "); ", "END;"});
}

ResolutionInProgress::ResolutionInProgress(long long idIntegracaoLog) {
    runBlockLines(
        {"BEGIN",
         "  KRAVO_MAT.PKG_INTEGRACAO_LOG.INICIAR_RESOLUCAO(" + std::to_string(idIntegracaoLog) + "); ",
         "END;"});
}

ResolutionInProgress::~ResolutionInProgress() {
    try {
        runBlockLines({"BEGIN", "  KRAVO_MAT.PKG_INTEGRACAO_LOG.ENCERRAR_RESOLUCAO; ", "END;"});
    } catch (const std::exception&) {
        // A connection that is gone takes its session setting with it.
    }
}

const std::vector<std::string>& insertLogLines() {
    static const std::vector<std::string> linhas = [] {
        const std::string chamada = "  kravo_mat.pkg_integracao_log.inserir_log(";
        const std::string recuo(chamada.size(), ' ');
        return std::vector<std::string>{"begin",
                                        chamada + ":p_id_integracao_recurso,",
                                        recuo + ":p_identificador,",
                                        recuo + ":p_chave,",
                                        recuo + ":p_situacao,",
                                        recuo + ":p_jsonenvio,",
                                        recuo + ":p_jsonretorno,",
                                        recuo + ":p_mensagemretorno,",
                                        recuo + ":p_resolve_pendencia,",
                                        recuo + ":p_id_quilloryapi_contingencia);",
                                        "end;"};
    }();
    return linhas;
}

void bindLogRecord(Query& q, const LogRecord& registro) {
    q.paramByName("p_id_integracao_recurso").setFloat(registro.idIntegracaoRecurso);
    q.paramByName("p_identificador").setString(registro.identificador);
    q.paramByName("p_chave").setString(registro.chave);
    q.paramByName("p_situacao").setString(registro.situacao);
    q.paramByName("p_jsonenvio").setString(registro.jsonEnvio);
    q.paramByName("p_jsonretorno").setString(registro.jsonRetorno);
    q.paramByName("p_mensagemretorno").setString(registro.mensagemRetorno);
    q.paramByName("p_resolve_pendencia").setInteger(0);
    q.paramByName("p_id_quilloryapi_contingencia").setValue(registro.idQuilloryApiContingencia);
}

void insertLog(const LogRecord& registro) {
    Query q("Data_Base");
    q.sql().assign(insertLogLines());
    bindLogRecord(q, registro);
    q.execSql();
}

}  // namespace catalogue
