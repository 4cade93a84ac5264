#pragma once

#include <chrono>
#include <string>
#include <vector>

// The notifier's settings, lines "KEY=value" of a file that only its owner may read or write (it holds
// the database's and the SMTP server's credentials). An unknown key is refused, so that a misspelt
// setting does not go unnoticed.
struct NotifierSettings {
    std::string database;      // DATABASE: libpq connection string of the kravo_notificador role
    std::string smtpUrl;       // SMTP URL: smtp://host:port (STARTTLS required) or smtps://host:port
    std::string smtpUser;      // SMTP USER
    std::string smtpPassword;  // SMTP PASSWORD
    std::string smtpFrom;      // SMTP FROM: the sender's address
    std::string smtpCaFile;    // SMTP CA FILE: PEM certificates trusted instead of the system's
    // WEBHOOK HOSTS: the hosts ("name" or "name:port", comma-separated) webhooks may reach.
    std::vector<std::string> webhookHosts;
    std::string webhookCaFile;                 // WEBHOOK CA FILE
    std::chrono::seconds firstRetry{30};       // RETRY SECONDS: the first wait, doubled after each failure
    int maxAttempts = 10;                      // MAX ATTEMPTS: then the delivery has failed for good
    std::chrono::seconds sweepInterval{60};    // SWEEP SECONDS: time rules and missed deliveries
    std::chrono::seconds transferTimeout{30};  // TIMEOUT SECONDS: one mail or webhook at most

    static NotifierSettings load(const std::string& path);
};
