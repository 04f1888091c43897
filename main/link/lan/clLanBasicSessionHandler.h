#pragma once
// What a LAN session reports. Every call comes from the I/O thread of the
// session's controller; no transport lock is held during a call.
class clLanSession;
class clLanBuffer;

class clLanBasicSessionHandler {
public:
    virtual ~clLanBasicSessionHandler() = default;
    // The session is connected: a client session after its connect, a
    // server session when it has accepted.
    virtual void connect(clLanSession&) {}
    // The session has stopped (code is always 0). Also after a failed connect.
    virtual void disconnect(clLanSession&, int) {}
    // A frame that passed the transport's checks; `frame` refers to the
    // session's receive area and is valid only during the call.
    virtual void receive(clLanSession&, clLanBuffer&) {}
};
