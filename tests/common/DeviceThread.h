#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <functional>

// A simulated device on a thread of its own, for the tests and benchmarks
// in which the device must keep its pace whatever the GUI thread does, and
// weigh on it only through the traffic. Every call runs on the device's
// thread and returns once done.
template<typename Device>
class DeviceThread
{
public:
    DeviceThread()
    {
        m_thread.start();
        m_context.moveToThread(&m_thread);
        run([this] { m_pDevice = new Device; });
    }
    ~DeviceThread()
    {
        run([this] {
            delete m_pDevice;
            m_context.moveToThread(QCoreApplication::instance()->thread());
        });
        m_thread.quit();
        m_thread.wait();
    }
    DeviceThread(const DeviceThread &) = delete;
    DeviceThread &operator=(const DeviceThread &) = delete;

    void run(const std::function<void()> &work)
    {
        QMetaObject::invokeMethod(&m_context, work, Qt::BlockingQueuedConnection);
    }
    template<typename T>
    T get(const std::function<T(Device &)> &read)
    {
        T value{};
        run([&] { value = read(*m_pDevice); });
        return value;
    }
    void with(const std::function<void(Device &)> &work)
    {
        run([&] { work(*m_pDevice); });
    }

private:
    QThread m_thread;
    QObject m_context;
    Device *m_pDevice = nullptr;
};
