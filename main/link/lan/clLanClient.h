#pragma once
// The link's client: a controller whose sessions connect to the other
// cabinets (and one opens the multicast channel); it sends the beat.
class clLanBasicSessionControler;
class clLanBasicSessionHandler;
class clLanBuffer;
class clLanSession;

class clLanClient {
public:
    explicit clLanClient(int count);
    ~clLanClient();
    clLanClient(const clLanClient&) = delete;
    clLanClient& operator=(const clLanClient&) = delete;

    bool start();
    bool stop();
    bool isRun() const;
    bool isStop() const;
    bool setHandler(clLanBasicSessionHandler* handler);
    // The session at an index (null outside 0 .. count - 1).
    clLanSession* operator[](int index);
    // Queues the frame, without destination, on every running stream session.
    void write(const clLanBuffer& frame);

    clLanBasicSessionControler& getControler() { return *m_controler; }

private:
    clLanBasicSessionControler* m_controler;
    int m_count;
};
