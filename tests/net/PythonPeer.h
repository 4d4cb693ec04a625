#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/platform/core/TempDir.h"

// Runs the independent Python peer (tests/net/oxt_peer.py) on files in a temporary folder.
class PythonPeer
{
public:
    // Runs one command; arguments are file names inside the folder or plain values. The exit code
    // and what the peer printed are returned.
    int Run(const std::vector<std::string>& args, std::string* printed = nullptr) const
    {
        std::string command = "/usr/bin/python3 '" RUVO_NET_PEER "'";
        for (const std::string& arg : args)
            command += " '" + arg + "'";
        command += " 2>&1";
        std::FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe)
            return -1;
        std::string out;
        char buffer[256];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, n);
        const int status = ::pclose(pipe);
        if (printed)
            *printed = out;
        return status;
    }

    std::string File(const std::string& name) const { return m_dir.File(name); }
    void Put(const std::string& name, const std::vector<std::uint8_t>& bytes) const
    {
        m_dir.Write(name, std::string(bytes.begin(), bytes.end()));
    }
    std::vector<std::uint8_t> Get(const std::string& name) const
    {
        const std::string text = m_dir.Read(name);
        return {text.begin(), text.end()};
    }

private:
    TempDir m_dir;
};
