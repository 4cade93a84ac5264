#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/db/DateTime.h"
#include "platform/db/Variant.h"

namespace platform::db {
class Query;
}

// The server calls of the integration catalogue: the job queue of the resources, the resources'
// own procedures and the log procedure. Each call runs on a query of its own on "Data_Base".
namespace console {

// The two texts in which the console asks whether a job exists.
enum class FormaConsultaJob { ComQtde, SemQtde };

bool ExisteJob(int job, FormaConsultaJob forma = FormaConsultaJob::ComQtde);
// The highest job number in the queue plus one; 1 on an empty queue.
int ProximoNumeroJob();
// The job belongs to the current transaction; an existing number is refused by the server.
void CriarJob(int job, platform::db::DateTime proximaExecucao, const std::string& intervalo,
              const std::string& blocoExecutado);
void RemoverJob(int job);
// Returns when the run is over; the job's own error reaches the caller.
void ExecutarJob(int job);

// A target that is not one procedure call with literal arguments (texts, numbers, NULL and SYSDATE
// arithmetic), the rule the job queue applies to its blocks: nothing of it is sent.
class AlvoRecusado : public std::runtime_error {
  public:
    AlvoRecusado(const std::string& recurso, const std::string& alvo, const std::string& motivo);
};

// Refuses, naming the resource, a target that is not one procedure call with literal arguments.
void ExigeChamadaUnica(const std::string& recurso, const std::string& alvo);

// storedProcedure is the resource's target as catalogued, run as written once it is checked.
void ExecutarSobDemanda(const std::string& recurso, const std::string& storedProcedure);
// Calls the procedure named before the target's first "(" (the whole target when it has no
// argument list) with the resource's id and 'S'.
void ExecutarCargaInicial(const std::string& recurso, const std::string& storedProcedure,
                          double idIntegracaoRecurso);
// procedimentoResolve is the resolution procedure's name already joined ("..._RESOLVE").
void ExecutarResolucao(const std::string& recurso, const std::string& procedimentoResolve, long long id);

// While it lives, the entries the session writes are kept as attempts of the resolution of the log
// entry idIntegracaoLog, so a failed re-run stays tied to the entry it was run for.
class ResolucaoEmCurso {
  public:
    explicit ResolucaoEmCurso(long long idIntegracaoLog);
    ~ResolucaoEmCurso();
    ResolucaoEmCurso(const ResolucaoEmCurso&) = delete;
    ResolucaoEmCurso& operator=(const ResolucaoEmCurso&) = delete;
};

struct RegistroLog {
    double idIntegracaoRecurso = 0;
    std::string identificador;
    std::string chave;
    std::string situacao;
    std::string jsonEnvio;
    std::string jsonRetorno;
    std::string mensagemRetorno;
    platform::db::Variant idQuilloryApiContingencia;
};

// The log procedure's block, as sent; its nine parameters are bound by VinculaRegistroLog.
const std::vector<std::string>& LinhasInserirLog();
void VinculaRegistroLog(platform::db::Query& q, const RegistroLog& registro);
void InserirLog(const RegistroLog& registro);

}  // namespace console
