#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

// Lines that another thread writes, and a wait for the first one that holds a text.
class LogLines
{
public:
    void Add(const std::string& line)
    {
        std::lock_guard lock(m_mutex);
        m_lines.push_back(line);
        m_changed.notify_all();
    }

    // The first line from `from` on that contains `text`, or "" after the time-out.
    std::string WaitFor(const std::string& text, std::size_t from = 0)
    {
        std::unique_lock lock(m_mutex);
        std::string found;
        m_changed.wait_for(lock, std::chrono::seconds(20), [&] {
            for (std::size_t i = from; i < m_lines.size(); ++i) {
                if (m_lines[i].find(text) != std::string::npos) {
                    found = m_lines[i];
                    return true;
                }
            }
            return false;
        });
        return found;
    }

    std::size_t Size()
    {
        std::lock_guard lock(m_mutex);
        return m_lines.size();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_lines;
};
