// morvaneqr-partner: the reference partner picture-recognition server, on loopback by
// default, and the registration of its reference pictures.
#include "PartnerServer.h"
#include "PictureIndex.h"

#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdlib>
#include <iostream>

using namespace morvane::partner;

// Reads the options, then either copies one picture into the folder and exits, or loads the folder
// into an index and serves recognition requests until run returns.
int main(int argc, char** argv) {
    CLI::App app{"MorvaneQR reference partner server: recognises registered pictures in the small grey photos "
                 "clients send in image-recognition mode"};
    app.name("morvaneqr-partner");
    // Exactly one of "serve" and "register" must be given; --dir belongs to the app and applies to
    // both.
    app.require_subcommand(1);
    app.set_help_all_flag("--help-all", "Print the help of every command and its options");
    // A relative folder, resolved against the working directory.
    std::string folder = "partner-pictures";
    app.add_option("--dir", folder, "Folder of the registered pictures (ID.png, ID.jpg)");

    PartnerServer::Options options;
    CLI::App* serve = app.add_subcommand("serve", "Answer recognition requests");
    serve->add_option("--port", options.port, "Port to listen on (default 9110; 0: any free port)")
        ->check(CLI::Range(0, 65535));
    serve->add_option("--host", options.host, "Address to listen on (default 127.0.0.1, loopback only)");

    std::string identifier, picture;
    CLI::App* reg = app.add_subcommand("register", "Add a picture under an identifier (replacing an earlier one)");
    reg->add_option("ID", identifier, "Identifier the server answers for the picture")->required();
    reg->add_option("PICTURE", picture, "PNG or JPEG file")->required()->check(CLI::ExistingFile);
    // Returns from main with CLI11's exit code on a parse error or after printing help.
    CLI11_PARSE(app, argc, argv);

    // Registration only writes the file; a running server sees it only when it loads the folder
    // again.
    if (reg->parsed()) {
        std::string why;
        if (!PictureIndex::registerPicture(folder, identifier, picture, why)) {
            std::cerr << "morvaneqr-partner: " << why << "\n";
            return 1;
        }
        std::cout << "registered " << identifier << " in " << folder << std::endl;
        return 0;
    }

    // The key clients must send comes from the environment, never the command line.
    if (const char* key = std::getenv("MORVANEQR_PARTNER_REQUIRED_KEY"))
        options.requiredKey = key;
    std::vector<std::string> skipped;
    // Load problems are reported but do not stop the server, which may start with no pictures.
    PictureIndex index = PictureIndex::load(folder, &skipped);
    for (const auto& name : skipped)
        std::cerr << "morvaneqr-partner: skipped " << name << " (no picture, or not a valid identifier)\n";
    // Read before the index is moved into the server.
    const size_t count = index.size();
    PartnerServer server(std::move(index), options);
    std::string why;
    // bind returns the port actually bound, which differs from options.port when that is 0; a
    // value of 0 or below means failure, with the reason in why.
    const int port = server.bind(why);
    if (port <= 0) {
        std::cerr << "morvaneqr-partner: cannot listen on " << options.host << ":" << options.port << ": " << why
                  << "\n";
        return 1;
    }
    std::cout << "morvaneqr-partner listening on " << options.host << ":" << port << " with " << count << " pictures"
              << std::endl;
    // Blocks while serving.
    server.run();
    return 0;
}
