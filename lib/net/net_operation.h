#pragma once

#include <string>
#include <vector>

#include "lib/net/asker.h"

class Network;

// Network work that takes many polls. Its owner starts it on the network and reads it on later frames: the lines it
// has said so far, and once it is done, its result or an error that is fit to show to the user.
class NetOperation {
public:
    // It works for whom the network draws ports for while it is made.
    explicit NetOperation(Network& network);
    NetOperation(const NetOperation&) = delete;
    virtual ~NetOperation() = default;

    bool done() const { return done_; }
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    const std::vector<std::string>& messages() const { return messages_; }
    const Asker& asker() const { return asker_; }
    Network& network() const { return network_; }

    // These three do nothing once it is done.
    void step();
    virtual void cancel() { give_up("stopped"); }
    void give_up(std::string reason);

protected:
    // One slice of the work.
    virtual void advance() = 0;
    // Gives back sockets, connections and lookups, however the operation ends.
    virtual void release() = 0;

    void finish();
    void say(std::string line) { messages_.push_back(std::move(line)); }
    // Whether an operation that this one needs has succeeded. Its failure becomes this one's.
    bool succeeded(const NetOperation& needed);

    Network& network_;
    const Asker asker_;

private:
    bool done_ = false;
    std::string error_;
    std::vector<std::string> messages_;
};
