#pragma once
// The library's exceptions: empty classes thrown by value. Errors with a message are thrown as
// std::runtime_error carrying the message.

namespace Tessel {

class EAlreadyCreated {};
class EBadParam {};
class EFailed {};
class ENoApplication {};
class ENoWindow {};

} // namespace Tessel

namespace Tools {

class EFailed {};

} // namespace Tools
