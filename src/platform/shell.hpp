#pragma once
// Runs the user's command interpreter with the terminal handed back, and returns when it ends.
namespace voxline {

class Shell {
  public:
    virtual ~Shell() = default;
    virtual void run() = 0;
};

}  // namespace voxline
