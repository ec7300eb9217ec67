/*
 * Turns on TCP_NODELAY and sets only SO_REUSEADDR on each listening socket, in place of
 * cpp-httplib's own socket options.
 */
#include "platform/linux/ServerSockets.h"

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace morvane {

void setUpServerSockets(httplib::Server& server) {
    server.set_tcp_nodelay(true);
    server.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
}

} // namespace morvane
