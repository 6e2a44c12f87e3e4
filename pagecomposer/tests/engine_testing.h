// The engine in a child process for the plot control's tests: the map server's peer
// serving the sample in the test's data folder.
#pragma once

#include <QProcess>
#include <QString>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testing/testing.h"

#ifndef MAPSERVER_PEER
#error "the test program names the map server's peer program"
#endif

namespace pagecomposer_testing {

using namespace std::chrono_literals;

// The engine in a child process: the map server's peer serving the sample, in this test's
// data folder, so both share the session clipboard and the published class.
// Recording, it says what each render received before the engine answers.
class Engine {
public:
    explicit Engine(bool record) {
        m_Process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_Process.start(MAPSERVER_PEER,
                        {record ? "record" : "serve",
                         QString::fromStdString((platform::testing::testData() / "sample").string()),
                         QString::fromStdString((platform::testing::testHome() / "frames").string())});
    }
    ~Engine() {
        if (m_Process.state() == QProcess::NotRunning) return;
        m_Process.kill();
        m_Process.waitForFinished(5000);
    }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    bool Ready() {
        const auto end = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < end) {
            while (m_Process.canReadLine())
                if (m_Process.readLine().trimmed() == "ready") return true;
            if (m_Process.state() == QProcess::NotRunning) return false;
            m_Process.waitForReadyRead(20);
        }
        return false;
    }
    // What the renders since the last look received: "<request> <output> <pen> <areas>" in hex.
    std::vector<std::vector<std::string>> Received() {
        std::vector<std::vector<std::string>> out;
        m_Process.waitForReadyRead(50);
        while (m_Process.canReadLine()) {
            std::istringstream line(m_Process.readLine().trimmed().toStdString());
            std::vector<std::string> words;
            for (std::string w; line >> w;) words.push_back(w);
            if (words.size() == 5 && words[0] == "received") out.emplace_back(words.begin() + 1, words.end());
        }
        return out;
    }

private:
    QProcess m_Process;
};

}  // namespace pagecomposer_testing
