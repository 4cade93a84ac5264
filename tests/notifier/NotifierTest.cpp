// kravo-notifier as it runs: a real process on the test database's outbox, delivering to an SMTP
// server (aiosmtpd, STARTTLS and authentication) and an HTTPS webhook receiver that checks signatures,
// both on loopback, through the faults a deployment meets.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/testkit/DatabaseTest.h"
#include "tests/testkit/Eventually.h"
#include "tests/testkit/LoopbackPeers.h"

extern char** environ;

using ::testing::HasSubstr;
using ::testing::Not;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr const char* kSmtpUser = "alertas";
constexpr const char* kSmtpPassword = "Pw-SMTP:ç 9'\"x";
constexpr const char* kWebhookSecret = "whsec-Ã-only-the-notifier-knows";

// A program run with its standard output and error in a file, stopped with SIGTERM when the object
// goes unless it was killed before.
class Process {
  public:
    Process(const std::vector<std::string>& arguments, const fs::path& output) {
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const int failed = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (failed)
            throw std::runtime_error("cannot start " + arguments.front());
    }
    ~Process() {
        if (pid_ > 0)
            stop(SIGTERM);
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Sends the signal and waits for the end; returns the exit status, or -1 for a death by signal.
    int stop(int signal) {
        kill(pid_, signal);
        return wait();
    }
    int wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    pid_t pid_ = -1;
};

std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<nlohmann::json> jsonLines(const fs::path& path) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(nlohmann::json::parse(line));
    return lines;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

int waitForPort(const fs::path& file) {
    if (!testkit::eventually(20s, [&] { return fs::exists(file); }))
        throw std::runtime_error("a test server did not start: " + file.string());
    return std::stoi(readFile(file));
}

class Notifier : public testkit::DatabaseTest {
  protected:
    ~Notifier() override {
        notifier_.reset();
        smtp_.reset();
        receiver_.reset();
    }

    // The SMTP server, on the port it had before when it is started again.
    void startSmtp() {
        std::vector<std::string> arguments = {"/usr/bin/python3",
                                              KRAVO_NOTIFIER_TEST_DIR "/smtp_server.py",
                                              (dir() / "smtp.port").string(),
                                              (dir() / "mails.jsonl").string(),
                                              certificates.certificate.string(),
                                              certificates.key.string(),
                                              kSmtpUser,
                                              kSmtpPassword};
        if (smtpPort)
            arguments.push_back(std::to_string(smtpPort));
        fs::remove(dir() / "smtp.port");
        smtp_ = std::make_unique<Process>(arguments, dir() / "smtp.log");
        smtpPort = waitForPort(dir() / "smtp.port");
    }
    void stopSmtp() { smtp_.reset(); }

    void startReceiver(const std::string& statuses = "200", const std::string& holdFirstSeconds = "0") {
        receiver_ = std::make_unique<Process>(
            std::vector<std::string>{"/usr/bin/python3", KRAVO_NOTIFIER_TEST_DIR "/webhook_receiver.py",
                                     (dir() / "receiver.port").string(), (dir() / "calls.jsonl").string(),
                                     certificates.certificate.string(), certificates.key.string(),
                                     kWebhookSecret, statuses, holdFirstSeconds},
            dir() / "receiver.log");
        receiverPort = waitForPort(dir() / "receiver.port");
    }

    fs::path writeSettings(const std::string& databaseConnection) {
        const fs::path path = dir() / "kravo-notifier.conf";
        std::ofstream(path) << "# written by the test\n"
                            << "DATABASE=" << databaseConnection << "\n"
                            << "SMTP URL=smtp://localhost:" << smtpPort << "\n"
                            << "SMTP USER=" << kSmtpUser << "\nSMTP PASSWORD=" << kSmtpPassword << "\n"
                            << "SMTP FROM=kravo@valedoboi.com.br\nSMTP CA FILE="
                            << certificates.caFile.string()
                            << "\nWEBHOOK HOSTS=localhost\nWEBHOOK CA FILE=" << certificates.caFile.string()
                            << "\nRETRY SECONDS=1\nSWEEP SECONDS=2\nTIMEOUT SECONDS=10\n";
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
        return path;
    }

    void startNotifier(const std::string& databaseConnection = "") {
        const fs::path settings = writeSettings(
            databaseConnection.empty() ? database.connectionString("kravo_notificador") : databaseConnection);
        notifier_ = std::make_unique<Process>(
            std::vector<std::string>{KRAVO_NOTIFIER_PROGRAM, settings.string()}, dir() / "notifier.log");
    }
    void killNotifier() { notifier_->stop(SIGKILL); }

    std::string webhookUrl() const {
        return "https://localhost:" + std::to_string(receiverPort) + "/alertas?token=url-token-42";
    }
    // A failure-count rule of the plant API (or one of its resources) to both mail addresses and the
    // webhook.
    void addFailureRule(const std::string& name, const std::string& resource = "NULL") {
        execAsOwner(
            "INSERT INTO kravo_mat.integracao_alerta (id_integracao_api, id_integracao_recurso, nome, tipo, "
            "quantidade, minutos, silencio_minutos, emails, webhook_url, webhook_segredo) VALUES (1, " +
            resource + ", '" + name +
            "', 'FALHAS', 3, 10, 60, 'ops@valedoboi.com.br; ti@valedoboi.com.br', '" + webhookUrl() + "', '" +
            kWebhookSecret + "')");
    }
    // Failures of the resource "Recebimento", each logged in a transaction of its own.
    void logFailures(int count, PGconn* session = nullptr) {
        for (int i = 0; i < count; ++i)
            testkit::exec(
                session ? session : ownerSession(),
                "CALL pkg_integracao_log.inserir_log(1, 'enviarRecebimento (Ordem Compra Gado)', '" +
                    std::to_string(1000 + i) +
                    "', 'Falha na Execução', '{}', '{\"result\":0}', 'Lote inexistente', 0, NULL)");
    }

    bool allDelivered(std::size_t count, PGconn* session = nullptr) {
        const testkit::Rows r =
            testkit::rows(session ? session : ownerSession(),
                          "SELECT count(*) FILTER (WHERE situacao = 'ENTREGUE'), count(*) "
                          "FROM kravo_mat.integracao_alerta_entrega");
        return r[0][0] == std::to_string(count) && r[0][1] == std::to_string(count);
    }
    std::vector<nlohmann::json> mails() { return jsonLines(dir() / "mails.jsonl"); }
    std::vector<nlohmann::json> calls() { return jsonLines(dir() / "calls.jsonl"); }
    std::string notifierLog() { return readFile(dir() / "notifier.log"); }

    const fs::path& dir() const { return folder.path(); }

    testkit::TemporaryFolder folder;
    testkit::TestCertificates certificates{folder.path()};
    int smtpPort = 0;
    int receiverPort = 0;

  private:
    std::unique_ptr<Process> smtp_;
    std::unique_ptr<Process> receiver_;
    std::unique_ptr<Process> notifier_;
};

// A storm of failures: each rule sends one alert saying how many failures it covers, by mail to each
// address over STARTTLS with the login, and to the webhook signed with its secret; the log says so
// line by line and shows none of the secrets. The rest of the storm is told once the quiet period ends.
TEST_F(Notifier, AStormOfFailuresSendsOneAlertPerRuleToEveryRecipient) {
    startSmtp();
    startReceiver();
    addFailureRule("Falhas da API");
    addFailureRule("Falhas do recebimento", "1");
    startNotifier();
    logFailures(1000);
    ASSERT_TRUE(testkit::eventually(30s, [&] { return allDelivered(6); })) << notifierLog();

    EXPECT_EQ(asOwner("SELECT string_agg(quantidade::text, ',' ORDER BY id_disparo) FROM "
                      "kravo_mat.integracao_alerta_disparo"),
              "3,3");
    const std::vector<nlohmann::json> sent = mails();
    ASSERT_EQ(sent.size(), 4u);
    std::multiset<std::string> recipients;
    for (const nlohmann::json& mail : sent) {
        recipients.insert(mail["to"][0].get<std::string>());
        EXPECT_TRUE(mail["tls"].get<bool>());
        EXPECT_EQ(mail["from"], "kravo@valedoboi.com.br");
        EXPECT_THAT(mail["content"].get<std::string>(), HasSubstr("3 falhas em 10 minutos (o limite é 3)."));
        EXPECT_THAT(mail["content"].get<std::string>(), HasSubstr("Subject: =?UTF-8?B?"));
    }
    EXPECT_EQ(recipients, (std::multiset<std::string>{"ops@valedoboi.com.br", "ops@valedoboi.com.br",
                                                      "ti@valedoboi.com.br", "ti@valedoboi.com.br"}));
    const std::vector<nlohmann::json> received = calls();
    ASSERT_EQ(received.size(), 2u);
    std::set<std::string> keys;
    for (const nlohmann::json& call : received) {
        EXPECT_TRUE(call["signed"].get<bool>());
        EXPECT_EQ(call["path"], "/alertas?token=url-token-42");
        EXPECT_EQ(call["body"]["quantidade"], 3);
        keys.insert(call["key"].get<std::string>());
    }
    EXPECT_EQ(
        keys,
        (std::set<std::string>{
            asOwner(
                "SELECT min(chave::text) FROM kravo_mat.integracao_alerta_entrega WHERE canal = 'WEBHOOK'"),
            asOwner("SELECT max(chave::text) FROM kravo_mat.integracao_alerta_entrega WHERE canal = "
                    "'WEBHOOK'")}));

    const std::string log = notifierLog();
    EXPECT_EQ(occurrences(log, "attempt 1: delivered\n"), 6u) << log;

    // Once the quiet period is over, the notifier's sweep tells what it held back: one alert per rule.
    execAsOwner(
        "UPDATE kravo_mat.integracao_alerta_estado SET silencio_ate = localtimestamp - interval '1 second'");
    ASSERT_TRUE(testkit::eventually(30s, [&] { return allDelivered(12); })) << notifierLog();
    EXPECT_EQ(asOwner("SELECT string_agg(quantidade::text, ',' ORDER BY id_disparo) FROM "
                      "kravo_mat.integracao_alerta_disparo"),
              "3,3,997,997");
    EXPECT_THAT(mails().back()["content"].get<std::string>(),
                HasSubstr("997 falhas desde o alerta anterior."));
    EXPECT_THAT(log, HasSubstr("WEBHOOK https://localhost:" + std::to_string(receiverPort) + " key "));
    for (const char* secret : {kSmtpPassword, kWebhookSecret, "url-token-42"})
        EXPECT_THAT(log, Not(HasSubstr(secret)));
}

// Mail while the SMTP server is down waits and goes once the server is back; a receiver that answers
// 500 gets the same alert again, with the same key, until it answers 200.
TEST_F(Notifier, DeliveriesAreRetriedUntilThePeersTakeThem) {
    startSmtp();
    stopSmtp();
    startReceiver("500,500,200");
    addFailureRule("Falhas da API");
    startNotifier();
    logFailures(3);
    ASSERT_TRUE(testkit::eventually(20s, [&] {
        return asOwner(
                   "SELECT min(tentativas) FROM kravo_mat.integracao_alerta_entrega WHERE canal = 'EMAIL'") >=
               "2";
    })) << notifierLog();
    EXPECT_EQ(asOwner("SELECT count(*) FROM kravo_mat.integracao_alerta_entrega WHERE situacao = 'PENDENTE' "
                      "AND canal = 'EMAIL' AND motivo <> ''"),
              "2");
    startSmtp();
    ASSERT_TRUE(testkit::eventually(40s, [&] { return allDelivered(3); })) << notifierLog();
    EXPECT_EQ(mails().size(), 2u);
    const std::vector<nlohmann::json> received = calls();
    ASSERT_EQ(received.size(), 3u);
    for (const nlohmann::json& call : received) {
        EXPECT_EQ(call["key"], received[0]["key"]);
        EXPECT_TRUE(call["signed"].get<bool>());
    }
    EXPECT_EQ(asOwner("SELECT tentativas FROM kravo_mat.integracao_alerta_entrega WHERE canal = 'WEBHOOK'"),
              "3");
    EXPECT_THAT(notifierLog(), HasSubstr("attempt 1: failed, next attempt in 1 s: HTTP 500"));
    EXPECT_THAT(notifierLog(), HasSubstr("attempt 2: failed, next attempt in 2 s: HTTP 500"));
}

// Killed while the receiver holds its first request, the notifier sends that alert again when it is
// started again: the receiver sees its key twice, every alert arrives, none is marked twice.
TEST_F(Notifier, AKilledNotifierDeliversWhatItWasSendingOnceMoreAfterItsRestart) {
    startSmtp();
    startReceiver("200", "5");
    addFailureRule("Falhas da API");
    startNotifier();
    logFailures(3);
    ASSERT_TRUE(testkit::eventually(20s, [&] { return calls().size() == 1; })) << notifierLog();
    killNotifier();
    EXPECT_EQ(asOwner("SELECT situacao FROM kravo_mat.integracao_alerta_entrega WHERE canal = 'WEBHOOK'"),
              "PENDENTE");
    startNotifier();
    ASSERT_TRUE(testkit::eventually(30s, [&] { return allDelivered(3); })) << notifierLog();
    const std::vector<nlohmann::json> received = calls();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0]["key"], received[1]["key"]);
    EXPECT_EQ(mails().size(), 2u);
}

// The database restarted under the notifier: it connects again, listens again, and delivers the
// alerts written after the restart and those a rule's time check writes.
TEST_F(Notifier, AfterTheDatabaseRestartsTheNotifierListensAgain) {
    testkit::OwnCluster cluster(true);
    startSmtp();
    startReceiver();
    const testkit::Connection owner = testkit::connectOrThrow(cluster.connectionString("kravo_template"));
    testkit::exec(
        owner.get(),
        "INSERT INTO kravo_mat.integracao_alerta (id_integracao_api, nome, tipo, quantidade, minutos, "
        "emails) VALUES (1, 'Falhas da API', 'FALHAS', 3, 10, 'ops@valedoboi.com.br')");
    startNotifier(cluster.connectionString("kravo_template", "kravo_notificador"));
    ASSERT_TRUE(
        testkit::eventually(20s, [&] { return notifierLog().find("connected") != std::string::npos; }));
    cluster.stopServer();
    ASSERT_TRUE(testkit::eventually(20s, [&] {
        return notifierLog().find("lost the connection to the database") != std::string::npos ||
               notifierLog().find("cannot connect to the database") != std::string::npos;
    })) << notifierLog();
    cluster.startServer();
    const testkit::Connection again = testkit::connectOrThrow(cluster.connectionString("kravo_template"));
    logFailures(3, again.get());
    ASSERT_TRUE(testkit::eventually(40s, [&] { return allDelivered(1, again.get()); })) << notifierLog();
    EXPECT_EQ(mails().size(), 1u);
    EXPECT_EQ(occurrences(notifierLog(), "connected to the database"), 2u) << notifierLog();
}

// Webhooks reach only the hosts of the settings: another host is never called, and its delivery is
// marked failed with the reason at once.
TEST_F(Notifier, AWebhookToAHostNotListedFailsWithoutACall) {
    startSmtp();
    startReceiver();
    execAsOwner(
        "INSERT INTO kravo_mat.integracao_alerta (id_integracao_api, nome, tipo, quantidade, minutos, "
        "webhook_url, "
        "webhook_segredo) VALUES (1, 'Outro host', 'FALHAS', 1, 10, 'https://127.0.0.1:" +
        std::to_string(receiverPort) + "/alertas', 'x')");
    startNotifier();
    logFailures(1);
    ASSERT_TRUE(testkit::eventually(20s, [&] {
        return asOwner("SELECT situacao FROM kravo_mat.integracao_alerta_entrega") == "FALHOU";
    })) << notifierLog();
    EXPECT_EQ(asOwner("SELECT motivo || ' / ' || tentativas FROM kravo_mat.integracao_alerta_entrega"),
              "the host 127.0.0.1:" + std::to_string(receiverPort) + " is not in WEBHOOK HOSTS / 1");
    EXPECT_TRUE(calls().empty());
}

// A rule's id is any number its writer chooses: one the webhook's body cannot carry fails that one
// delivery with the reason, and the notifier goes on delivering the other alerts.
TEST_F(Notifier, ARuleWhoseIdTheBodyCannotCarryFailsAloneAndTheOthersAreDelivered) {
    startSmtp();
    startReceiver();
    execAsOwner(
        "INSERT INTO kravo_mat.integracao_alerta (id_integracao_alerta, id_integracao_api, nome, tipo, "
        "quantidade, minutos, webhook_url, webhook_segredo) VALUES (99999999999999999999, 1, 'Id enorme', "
        "'FALHAS', 1, 10, '" +
        webhookUrl() + "', '" + kWebhookSecret + "')");
    addFailureRule("Falhas da API");
    startNotifier();
    logFailures(3);
    ASSERT_TRUE(testkit::eventually(20s, [&] {
        return asOwner(
                   "SELECT count(*) FROM kravo_mat.integracao_alerta_entrega WHERE situacao <> 'PENDENTE'") ==
               "4";
    })) << notifierLog();
    EXPECT_EQ(asOwner("SELECT string_agg(situacao || ' ' || coalesce(motivo, ''), ', ' ORDER BY id_entrega) "
                      "FROM kravo_mat.integracao_alerta_entrega e JOIN kravo_mat.integracao_alerta_disparo d "
                      "USING (id_disparo) WHERE d.id_integracao_alerta = 99999999999999999999"),
              "FALHOU the alert's id 99999999999999999999 is no whole number a webhook's body carries");
    EXPECT_EQ(calls().size(), 1u);
    EXPECT_EQ(mails().size(), 2u);
}

// The settings hold credentials: a file others may read, or one with a setting the notifier does not
// know, stops it before it connects anywhere.
TEST_F(Notifier, RefusesSettingsItCannotTrust) {
    struct Case {
        const char* name;
        fs::perms perms;
        const char* extraLine;
        const char* message;
    };
    const Case cases[] = {
        {"group may read", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read, "",
         "has group or world access; permissions should be u=rw (0600) or less"},
        {"others may read", fs::perms::owner_read | fs::perms::others_read, "", "has group or world access"},
        {"a misspelt key", fs::perms::owner_read | fs::perms::owner_write, "SMTP PASWORD=x\n",
         "unknown setting \"SMTP PASWORD\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = writeSettings(database.connectionString("kravo_notificador"));
        std::ofstream(path, std::ios::app) << c.extraLine;
        fs::permissions(path, c.perms);
        fs::remove(dir() / "notifier.log");
        Process refused({KRAVO_NOTIFIER_PROGRAM, path.string()}, dir() / "notifier.log");
        EXPECT_EQ(refused.wait(), 1);
        EXPECT_THAT(notifierLog(), HasSubstr(c.message));
        EXPECT_THAT(notifierLog(), Not(HasSubstr(kSmtpPassword)));
    }
}

}  // namespace
