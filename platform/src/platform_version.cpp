// Anchors the static library so that it builds before any service is added to it.
namespace platform
{
int layer_version() { return 1; }
} // namespace platform
