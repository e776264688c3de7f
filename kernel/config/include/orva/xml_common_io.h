// The bases of the node and attribute readers and writers, over the class that derives from them,
// which give those carriers their typed get and put operations. They hold no data.
#pragma once

namespace ORVA
{
template <class T> class CXmlCommonReader
{
};

template <class T> class CXmlCommonWriter
{
};
} // namespace ORVA
