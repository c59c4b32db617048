#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 (ephemeral port) for download tests: it serves fixture bodies
// by path (with a status of the test's choice), answers 404 to other paths, and has a path that
// breaks the connection mid-body, one that redirects, one that never answers and a prefix that holds
// the request until the client gives up. One connection per request ("Connection: close").
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace QXTest {

class TLocalHttpServer {
public:
    // Paths with a fixed behaviour; every other path not served gives 404.
    static constexpr const char* ClosePath = "/close";         // promises 1000 bytes, sends 7, closes
    static constexpr const char* HangPath = "/hang";           // reads the request, never answers
    static constexpr const char* RedirectPrefix = "/redirect"; // 302 to the rest of the path
    static constexpr const char* HoldPrefix = "/hold/";        // no answer until the client drops

    TLocalHttpServer() {
        FListen = ::socket(AF_INET, SOCK_STREAM, 0);
        if (FListen < 0) throw std::runtime_error("socket");
        sockaddr_in Address{};
        Address.sin_family = AF_INET;
        Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        Address.sin_port = 0;
        socklen_t Size = sizeof Address;
        if (::bind(FListen, reinterpret_cast<sockaddr*>(&Address), sizeof Address) != 0 ||
            ::listen(FListen, 16) != 0 ||
            ::getsockname(FListen, reinterpret_cast<sockaddr*>(&Address), &Size) != 0)
            throw std::runtime_error("bind");
        FPort = ntohs(Address.sin_port);
        FThread = std::thread([this] { AcceptLoop(); });
    }
    ~TLocalHttpServer() { Stop(); }

    // Serves Body with Status at Path ("/ucd/Blocks.txt"; a query is part of the path). A HEAD
    // request gets the same status without the body.
    void Serve(const std::string& Path, std::string Body, int Status = 200) {
        std::lock_guard Lock(FMutex);
        FBodies[Path] = std::move(Body);
        FStatuses[Path] = Status;
    }
    // "http://127.0.0.1:<port>" followed by Path.
    std::string Url(const std::string& Path = "") const {
        return "http://127.0.0.1:" + std::to_string(FPort) + Path;
    }
    // The paths asked for so far, in order.
    std::vector<std::string> Requests() const {
        std::lock_guard Lock(FMutex);
        return FRequests;
    }
    // The method of each request so far ("GET", "HEAD"), in the order of Requests.
    std::vector<std::string> Methods() const {
        std::lock_guard Lock(FMutex);
        return FMethods;
    }
    // How many held requests the client has given up (closed the connection) so far.
    int Dropped() const { return FDropped; }
    // Stops listening and ends every connection; the port refuses connections afterwards.
    void Stop() {
        if (FStopped.exchange(true)) return;
        { std::lock_guard Lock(FMutex); } // a waiter has either seen the flag or is waiting now
        FWake.notify_all();
        FThread.join();
        ::close(FListen);
        for (std::thread& T : FConnections)
            T.join();
    }

private:
    void AcceptLoop() {
        while (!FStopped) {
            pollfd Poll{FListen, POLLIN, 0};
            if (::poll(&Poll, 1, 20) <= 0) continue;
            const int Client = ::accept(FListen, nullptr, nullptr);
            if (Client >= 0) FConnections.emplace_back([this, Client] { Answer(Client); });
        }
    }

    void Answer(int Client) {
        std::string Request;
        char Buffer[4096];
        while (Request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t Got = ::recv(Client, Buffer, sizeof Buffer, 0);
            if (Got <= 0) break;
            Request.append(Buffer, size_t(Got));
        }
        const size_t Start = Request.find(' ') + 1, End = Request.find(' ', Start);
        const std::string Path =
            Start > 0 && End != std::string::npos ? Request.substr(Start, End - Start) : "";
        const std::string Method = Request.substr(0, Start > 0 ? Start - 1 : 0);
        std::string Body;
        int Status = 200;
        bool Found;
        {
            std::lock_guard Lock(FMutex);
            FRequests.push_back(Path);
            FMethods.push_back(Method);
            auto It = FBodies.find(Path);
            Found = It != FBodies.end();
            if (Found) {
                Body = It->second;
                Status = FStatuses[Path];
            }
        }
        const std::string Route = Path.substr(0, Path.find('?')); // a query only marks the request
        if (Route == ClosePath) {
            Send(Client, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\npartial");
        } else if (Route == HangPath) {
            std::unique_lock Lock(FMutex);
            FWake.wait_for(Lock, std::chrono::seconds(10), [this] { return FStopped.load(); });
        } else if (Path.rfind(RedirectPrefix, 0) == 0) {
            Send(Client,
                 "HTTP/1.1 302 Found\r\nLocation: " + Path.substr(std::string(RedirectPrefix).size()) +
                     "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        } else if (Path.rfind(HoldPrefix, 0) == 0) {
            while (!FStopped) {
                pollfd Poll{Client, POLLIN, 0};
                if (::poll(&Poll, 1, 20) <= 0) continue;
                if (::recv(Client, Buffer, sizeof Buffer, 0) <= 0) {
                    ++FDropped;
                    break;
                }
            }
        } else if (Found) {
            Send(Client, "HTTP/1.1 " + std::to_string(Status) +
                             " Fixture\r\nContent-Type: text/plain\r\nContent-Length: " +
                             std::to_string(Body.size()) + "\r\nConnection: close\r\n\r\n" +
                             (Method == "HEAD" ? std::string() : Body));
        } else {
            Send(Client, "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nNot found");
        }
        ::close(Client);
    }

    static void Send(int Client, const std::string& Data) {
        for (size_t Sent = 0; Sent < Data.size();) {
            const ssize_t N = ::send(Client, Data.data() + Sent, Data.size() - Sent, MSG_NOSIGNAL);
            if (N <= 0) return;
            Sent += size_t(N);
        }
    }

    int FListen = -1;
    int FPort = 0;
    std::atomic<bool> FStopped{false};
    std::thread FThread;
    std::vector<std::thread> FConnections; // touched by the accepting thread only until Stop joins it
    mutable std::mutex FMutex;
    std::condition_variable FWake;
    std::map<std::string, std::string> FBodies;
    std::map<std::string, int> FStatuses;
    std::vector<std::string> FRequests;
    std::vector<std::string> FMethods;
    std::atomic<int> FDropped{0};
};

} // namespace QXTest
