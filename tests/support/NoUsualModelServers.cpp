#include "Vantrello/search/LocalModel.h"

// What runs on the test machine never changes a test: the program's model
// state looks for no server on the usual ports. Tests that want one set an
// address of their own (VantrelloModelURL) or make a LocalModel of their own.
namespace {

const bool noUsualServers = [] {
    LocalModel::setSharedLocalServers({});
    return true;
}();

} // namespace
