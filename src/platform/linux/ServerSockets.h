#pragma once

namespace httplib {
class Server;
}

namespace morvane {

// Sets up the sockets of one of our HTTP servers before it binds. Replies leave at once:
// without TCP_NODELAY a reply written in two pieces waits for the peer's delayed
// acknowledgement of the first (some 40 ms a request on a kept-alive connection). The port
// is the server's alone: cpp-httplib's default sets SO_REUSEPORT, under which a second
// server binds the same port without error and the kernel splits the connections between
// them; SO_REUSEADDR alone still lets a restarted server take its port back at once.
void setUpServerSockets(httplib::Server& server);

} // namespace morvane
