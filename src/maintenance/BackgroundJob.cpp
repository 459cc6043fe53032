/*
 * Runs one function once in a thread made by QThread::create. The finished handler sets m_finished
 * before re-emitting, and the destructor blocks until the thread has ended.
 */
#include "maintenance/BackgroundJob.h"

#include <QThread>

TBackgroundJob::TBackgroundJob(std::function<void()> work, QObject *parent)
    : QObject(parent), m_work(std::move(work))
{
}

TBackgroundJob::~TBackgroundJob()
{
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

void TBackgroundJob::start()
{
    // A second start is ignored, so the work never runs twice.
    if (m_thread)
        return;
    m_thread = QThread::create(m_work);
    // Emitted in the worker thread; delivered here through the event loop.
    connect(m_thread, &QThread::finished, this, [this] {
        m_finished = true;
        emit finished();
    });
    m_thread->start();
}

bool TBackgroundJob::isRunning() const
{
    // This stays true after the thread has ended, until the queued finished handler has run.
    return m_thread && !m_finished;
}

void TBackgroundJob::wait()
{
    if (m_thread)
        m_thread->wait();
}
