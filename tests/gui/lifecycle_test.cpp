// The real zelny4 ended by signals: SIGTERM after a configuration change and
// an edit in Kody, SIGKILL after an edit; the next start offers what was
// typed. A driver loaded into the program plays the user's keys.
#include "support/SimLine.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

namespace {

// Runs the built zelny4 binary as a child process in a temporary home. The XDG folders and TMPDIR
// point inside that home, the platform is offscreen, and a driver library preloaded through
// LD_PRELOAD follows the steps in ZELNY_DRIVE and writes what it sees to ZELNY_DRIVE_OUT. Each
// test starts the program with a step list and polls that output file until a step is reported,
// then sends a signal. It then checks the settings, the recovery file odzysk.ztx and the exchange
// files, and what a second start asks. The fixture stores Kasa 0 and Kaucje 1 before any start.
class LifecycleTest : public ::testing::Test {
protected:
    LifecycleTest() {
        QDir().mkpath(home.path() + "/config/KWOR S.C.");
        QDir().mkpath(home.path() + "/tmp");
        QSettings s(settingsFile(), QSettings::IniFormat);
        s.setValue("1.0/Kasa", 0); // ER-A235P version A with deposits
        s.setValue("1.0/Kaucje", 1);
    }
    ~LifecycleTest() override {
        // A program still running is killed and waited for, so the child does not outlast the test
        // and its temporary home.
        if (program && program->state() != QProcess::NotRunning) {
            program->kill();
            program->waitForFinished(5000);
        }
    }

    QString settingsFile() const { return home.path() + "/config/KWOR S.C./Zelny 4.conf"; }
    QString dataFolder() const { return home.path() + "/data/KWOR S.C./Zelny 4"; }
    QString recoveryFile() const { return dataFolder() + "/odzysk.ztx"; }
    QString outFile() const { return home.path() + "/out.txt"; }

    void start(const QString& steps) {
        // The old output is removed first, so out() only sees lines from this start.
        QFile::remove(outFile());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", home.path() + "/config");
        env.insert("XDG_DATA_HOME", home.path() + "/data");
        env.insert("TMPDIR", home.path() + "/tmp");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("LD_PRELOAD", ZELNY_DRIVER);
        env.insert("ZELNY_DRIVE", steps);
        env.insert("ZELNY_DRIVE_OUT", outFile());
        program = std::make_unique<QProcess>();
        program->setProcessEnvironment(env);
        // The child's standard error goes to the test's own standard error. Standard output is not
        // read.
        program->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program->start(qEnvironmentVariable("ZELNY_BIN") + "/zelny4", {});
        ASSERT_TRUE(program->waitForStarted(5000));
    }

    QStringList out() const {
        QFile f(outFile());
        // An empty list is returned while the driver has not yet created the file.
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    static bool until(const std::function<bool()>& condition, int ms = 20000) {
        // The condition is polled every 50 ms, and it is checked once more after the time runs
        // out, so a condition that becomes true at the very end still counts. With the default
        // 20000 ms that is 400 polls and one final check.
        for (int waited = 0; waited < ms; waited += 50) {
            if (condition()) return true;
            QThread::msleep(50);
        }
        return condition();
    }
    bool readyWithin() {
        // Waiting stops early if the process exits. The result is true only if "ready" was
        // actually reported.
        return until([&] { return out().contains("ready") || program->state() == QProcess::NotRunning; }) &&
               out().contains("ready");
    }
    static QByteArray contents(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList keptAside() const {
        // Recovery files set aside carry a suffix after "odzysk-", while the live one is
        // odzysk.ztx.
        return QDir(dataFolder()).entryList({"odzysk-*.ztx"}, QDir::Files);
    }
    // Ends the program as the driver's steps end it and says whether it ended well.
    void expectNormalEnd() {
        ASSERT_TRUE(program->waitForFinished(20000)) << out().join('\n').toStdString();
        EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program->exitCode(), 0);
    }

    QTemporaryDir home;
    std::unique_ptr<QProcess> program;
};

TEST_F(LifecycleTest, SigtermKeepsTheConfigurationAndTheEditWhichTakComesBack) {
    // The steps change the configuration and type SEREK WIEJSKI into Kody before reporting ready.
    // The signal is sent only after that report.
    start("idle;konfig:3;kody:SEREK WIEJSKI;ready");
    ASSERT_TRUE(readyWithin()) << out().join('\n').toStdString();
    // Exchange files of this process, as a transmission leaves them.
    const QString prefix = home.path() + "/tmp/" +
                           QString("zelny4-%1-").arg(QString::number(program->processId(), 16).toUpper(), 8, QChar('0'));
    // Empty files are created under the program's prefix so that their removal on SIGTERM can be
    // checked below.
    for (const char* name : {"kody.txt", "grupy.txt"}) {
        QFile f(prefix + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    ::kill(static_cast<pid_t>(program->processId()), SIGTERM);
    // After SIGTERM the program must exit normally with code 0. The configuration must be saved,
    // the edit must be in the recovery file, the window layout must be in Zelny4.INI, and no
    // exchange files may remain.
    expectNormalEnd();
    {
        QSettings s(settingsFile(), QSettings::IniFormat);
        EXPECT_EQ(s.value("1.0/Kasa").toInt(), 1); // ER-A275P
        EXPECT_EQ(s.value("1.0/Kaucje").toInt(), 1);
    }
    EXPECT_TRUE(contents(recoveryFile()).contains("SEREK WIEJSKI"));
    EXPECT_TRUE(contents(home.path() + "/config/KWOR S.C./Zelny4.INI").contains("FormMain"));
    EXPECT_EQ(QDir(home.path() + "/tmp").entryList({"zelny4-*"}, QDir::Files), QStringList());

    // Tak brings the code back as unsaved data; ending without saving
    // removes the document.
    start("recovery:tak;idle;report;close");
    expectNormalEnd();
    const QStringList seen = out();
    ASSERT_EQ(seen.size(), 3) << seen.join('\n').toStdString();
    EXPECT_EQ(seen[0], "asked: Program nie został poprawnie zamknięty. Czy odtworzyć niezapisane dane z " +
                           recoveryFile() + "?");
    EXPECT_EQ(seen[1], "kody: SEREK WIEJSKI");
    EXPECT_EQ(seen[2], "asked: Czy przed wyjściem z programu chcesz zapisać dane ?");
    EXPECT_FALSE(QFile::exists(recoveryFile()));
    EXPECT_TRUE(keptAside().isEmpty());
}

TEST_F(LifecycleTest, SigtermStopsARunningTransmissionAndEnds) {
    // The settings point at the port of a simulated line started with model 275 and the fault
    // "silent", so the send step starts a transmission that the test can catch as reported.
    zelny::test::SimLine sim(home.path().toStdString(), {"--model", "275", "--fault", "silent"});
    {
        QSettings s(settingsFile(), QSettings::IniFormat);
        s.setValue("1.0/Kasa", 1); // ER-A275P
        s.setValue("1.0/portname", QString::fromStdString(sim.port()));
        s.setValue("1.0/baud", 19200);
    }
    start("idle;kody:MLEKO;send");
    // until's result is not checked here. The assertion that follows prints the output, the
    // simulator log and the settings file if "transmitting" never appeared.
    until([&] { return out().contains("transmitting") || program->state() == QProcess::NotRunning; });
    ASSERT_TRUE(out().contains("transmitting")) << out().join('\n').toStdString() << sim.log()
                                                << contents(settingsFile()).toStdString();

    ::kill(static_cast<pid_t>(program->processId()), SIGTERM);
    expectNormalEnd();
    // Stopped as "Przerwij" stops it, not left to time out.
    const QStringList seen = out();
    // The second line must start with "zsh: " and carry the interruption message.
    ASSERT_EQ(seen.size(), 2) << seen.join('\n').toStdString();
    EXPECT_TRUE(seen[1].startsWith("zsh: ")) << seen[1].toStdString();
    EXPECT_TRUE(seen[1].contains("Transmisja przerwana przez użytkownika")) << seen[1].toStdString();
    EXPECT_TRUE(contents(recoveryFile()).contains("MLEKO"));
    EXPECT_EQ(QDir(home.path() + "/tmp").entryList({"zelny4-*"}, QDir::Files), QStringList());
}

TEST_F(LifecycleTest, SigkillLeavesTheLastWriteWhichNieKeepsAside) {
    start("idle;kody:CHLEB RAZOWY;ready");
    ASSERT_TRUE(readyWithin()) << out().join('\n').toStdString();
    // The test waits until the edit is in the recovery file, because SIGKILL ends the program with
    // no chance to write. The bytes are kept to compare with the copy that is set aside.
    ASSERT_TRUE(until([&] { return contents(recoveryFile()).contains("CHLEB RAZOWY"); }));
    ::kill(static_cast<pid_t>(program->processId()), SIGKILL);
    ASSERT_TRUE(program->waitForFinished(5000));
    const QByteArray written = contents(recoveryFile());

    // Answering nie brings nothing back, so Kody reports empty and no save question follows.
    start("recovery:nie;idle;report;close");
    expectNormalEnd();
    const QStringList seen = out();
    ASSERT_EQ(seen.size(), 2) << seen.join('\n').toStdString(); // nothing unsaved: no save question
    EXPECT_TRUE(seen[0].startsWith("asked: Program nie został poprawnie zamknięty."));
    EXPECT_EQ(seen[1], "kody: ");
    EXPECT_FALSE(QFile::exists(recoveryFile()));
    const QStringList aside = keptAside();
    ASSERT_EQ(aside.size(), 1);
    // The name set aside is odzysk-, then eight digits, a dash, six digits and .ztx. Its contents
    // must equal the file that SIGKILL left.
    EXPECT_TRUE(QRegularExpression("^odzysk-\\d{8}-\\d{6}\\.ztx$").match(aside[0]).hasMatch()) << aside[0].toStdString();
    EXPECT_EQ(contents(dataFolder() + "/" + aside[0]), written);
}

} // namespace
