#pragma once
#include <stdexcept>
#include <string>

namespace mediasweep {

// A failure that no method of the program catches; it ends in the uncaught-failure handler.
class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Raised where the program uses an object that does not exist (no parent folder, no root node).
class NilObjectFailure : public Failure {
 public:
  explicit NilObjectFailure(const std::string& what) : Failure("NilObjectException: " + what) {}
};

}  // namespace mediasweep
