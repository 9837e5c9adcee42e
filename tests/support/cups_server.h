#pragma once

// A CUPS print server of the test's own: cupsd with its configuration, spool, state and
// logs in a temporary folder, reached only through a socket there. It listens on no
// network port and shares nothing with a print server of the system. Its queues use the
// cups-pdf printer; every queue holds its jobs, so a job the server took stays listed
// (with its document in the spool folder) and nothing is printed anywhere.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <cups/cups.h>

#include <optional>
#include <vector>

namespace peld::test {

class CupsServer {
public:
    // One job the server holds or held.
    struct Job {
        int id = 0;
        QString printer;
        QString title;
        ipp_jstate_t state = IPP_JSTATE_PENDING;
    };

    CupsServer() : dir_(QDir::tempPath() + QStringLiteral("/peld-cups-XXXXXX")) {}
    ~CupsServer() { stop(); }
    CupsServer(const CupsServer &) = delete;
    CupsServer &operator=(const CupsServer &) = delete;

    // Where clients reach it: the value for CUPS_SERVER.
    QString socket() const { return path(QStringLiteral("cups.sock")); }
    QString spool() const { return path(QStringLiteral("spool")); }

    // Starts cupsd and waits until it answers; gives why not when it does not.
    std::optional<QString> start()
    {
        const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"), {"/usr/sbin", "/sbin"});
        if (cupsd.isEmpty())
            return QStringLiteral("cupsd is not installed (Debian's cups package)");
        if (!QFile::exists(ppd()))
            return QStringLiteral("the cups-pdf printer is not installed (Debian's printer-driver-cups-pdf)");
        for (const char *sub : {"root/ppd", "spool/tmp", "cache", "state", "log"})
            QDir(dir_.path()).mkpath(QString::fromLatin1(sub));
        const QString files = QStringLiteral("ServerRoot %1/root\nRequestRoot %1/spool\nTempDir %1/spool/tmp\n"
                                             "CacheDir %1/cache\nStateDir %1/state\nPrintcap %1/state/printcap\n"
                                             "ErrorLog %1/log/error_log\nAccessLog %1/log/access_log\n"
                                             "PageLog %1/log/page_log\nFileDevice No\nSystemGroup root\n")
                                  .arg(dir_.path());
        const QString conf = QStringLiteral("Listen %1\nBrowsing No\nWebInterface No\nLogLevel warn\n"
                                            "DefaultAuthType None\n<Location />\n  Order allow,deny\n  Allow all\n"
                                            "</Location>\n<Policy default>\n  <Limit All>\n    Order allow,deny\n"
                                            "    Allow all\n  </Limit>\n</Policy>\n")
                                 .arg(socket());
        if (!write(QStringLiteral("cups-files.conf"), files) || !write(QStringLiteral("cupsd.conf"), conf))
            return QStringLiteral("the configuration could not be written");
        cupsd_.setProcessChannelMode(QProcess::MergedChannels);
        cupsd_.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), path(QStringLiteral("cupsd.conf")),
                             QStringLiteral("-s"), path(QStringLiteral("cups-files.conf"))});
        if (!cupsd_.waitForStarted(10000))
            return QStringLiteral("cupsd did not start: %1").arg(cupsd_.errorString());
        for (int i = 0; i < 200; ++i) {
            if (QFile::exists(socket()) && tool(QStringLiteral("lpstat"), {QStringLiteral("-r")}))
                return std::nullopt;
            if (cupsd_.state() == QProcess::NotRunning)
                break;
            QThread::msleep(50);
        }
        return QStringLiteral("cupsd does not answer: %1 %2").arg(QString::fromUtf8(cupsd_.readAll()), log());
    }

    void stop()
    {
        if (cupsd_.state() == QProcess::NotRunning)
            return;
        cupsd_.terminate();
        if (!cupsd_.waitForFinished(10000)) {
            cupsd_.kill();
            cupsd_.waitForFinished(10000);
        }
    }

    // A cups-pdf queue, enabled, accepting and holding its jobs.
    bool addQueue(const QString &name)
    {
        return tool(QStringLiteral("lpadmin"), {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                                               QStringLiteral("cups-pdf:/"), QStringLiteral("-P"), ppd(),
                                               QStringLiteral("-o"), QStringLiteral("job-hold-until-default=indefinite")});
    }
    bool reject(const QString &name, const QString &reason)
    {
        return tool(QStringLiteral("cupsreject"), {QStringLiteral("-r"), reason, name});
    }
    bool pause(const QString &name) { return tool(QStringLiteral("cupsdisable"), {name}); }
    bool remove(const QString &name) { return tool(QStringLiteral("lpadmin"), {QStringLiteral("-x"), name}); }

    // Every job of the server, whatever its state.
    std::vector<Job> jobs() const
    {
        http_t *http = httpConnect2(socket().toUtf8().constData(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1,
                                    10000, nullptr);
        std::vector<Job> out;
        if (!http)
            return out;
        cups_job_t *list = nullptr;
        const int n = cupsGetJobs2(http, &list, nullptr, 0, CUPS_WHICHJOBS_ALL);
        for (int i = 0; i < n; ++i)
            out.push_back({list[i].id, QString::fromUtf8(list[i].dest), QString::fromUtf8(list[i].title), list[i].state});
        cupsFreeJobs(n, list);
        httpClose(http);
        return out;
    }

    // The document the server keeps for a job.
    QByteArray document(int jobId) const
    {
        QFile file(QDir(spool()).filePath(QStringLiteral("d%1-001").arg(jobId, 5, 10, QLatin1Char('0'))));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString log() const
    {
        QFile file(path(QStringLiteral("log/error_log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    static QString ppd() { return QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd"); }
    QString path(const QString &relative) const { return QDir(dir_.path()).filePath(relative); }

    bool write(const QString &name, const QString &text) const
    {
        QFile file(path(name));
        return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
    }

    // One of CUPS's command-line tools, sent to this server alone.
    bool tool(const QString &program, QStringList arguments) const
    {
        QProcess process;
        arguments.prepend(socket());
        arguments.prepend(QStringLiteral("-h"));
        process.start(program, arguments);
        return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    QTemporaryDir dir_;
    QProcess cupsd_;
};

} // namespace peld::test
