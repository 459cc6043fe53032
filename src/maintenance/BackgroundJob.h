#pragma once

#include <QObject>

#include <functional>

class QThread;

// A piece of work done in a thread of its own, so that the window that asked
// for it keeps answering. finished() arrives in the thread that started it.
class TBackgroundJob : public QObject
{
    Q_OBJECT
public:
    explicit TBackgroundJob(std::function<void()> work, QObject *parent = nullptr);
    ~TBackgroundJob() override; // waits for the work to end

    void start();
    bool isRunning() const;
    bool isFinished() const { return m_finished; }
    // Blocks until the work has ended; finished() still comes through the event loop.
    void wait();

Q_SIGNALS:
    void finished();

private:
    std::function<void()> m_work;
    QThread *m_thread = nullptr;
    bool m_finished = false;
};
