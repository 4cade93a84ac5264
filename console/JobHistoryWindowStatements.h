#pragma once

// The job history's statement, in the server's Oracle dialect, line by line.

namespace job_history {

// The job's newest runs, newest first.
inline constexpr const char* kRunLines[] = {
    "select e.inicio,",
    "       e.fim,",
    "       e.resultado,",
    "       e.erro,",
    "       e.sob_demanda",
    "  from kravo_mat.integracao_job_execucao e",
    " where e.id_job = cast(:ID_JOB as integer)",
    " order by e.inicio desc",
    " fetch first 100 rows only",
};

}  // namespace job_history
