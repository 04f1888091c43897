#pragma once
// The link's server: a controller that accepts the other cabinets' streams.
class clLanBasicSessionControler;
class clLanBasicSessionHandler;

class clLanServer {
public:
    explicit clLanServer(int count);
    ~clLanServer();
    clLanServer(const clLanServer&) = delete;
    clLanServer& operator=(const clLanServer&) = delete;

    bool start();
    bool stop();
    bool isRun() const;
    bool isStop() const;
    bool setHandler(clLanBasicSessionHandler* handler);
    bool setListenAddress(unsigned long address, unsigned short port);
    bool setListenAddress(const char* address, const char* port);

    clLanBasicSessionControler& getControler() { return *m_controler; }

private:
    clLanBasicSessionControler* m_controler;
};
