#include "RiRavLib/RegistryData.h"

bool ParseStringData(const std::string& data, std::string& text)
{
    text.clear();
    if (data.empty())
        return true;
    if (data.back() != '\0')
        return false;
    text.assign(data.c_str());
    return true;
}

bool ParseMultiStringData(const std::string& data, std::vector<std::string>& texts)
{
    texts.clear();
    // A value of no bytes at all is a list nobody wrote anything into, not
    // malformed data.
    if (data.empty())
        return true;
    if (data.back() != '\0')
        return false;
    if (data.size() == 1)
        return true;
    std::string::size_type end = data.size();
    if (data[end - 2] == '\0')
        --end;
    std::string::size_type start = 0;
    while (start < end) {
        const std::string::size_type zero = data.find('\0', start);
        texts.push_back(data.substr(start, zero - start));
        start = zero + 1;
    }
    return true;
}

std::string MultiStringData(const std::vector<std::string>& texts)
{
    std::string data;
    for (const std::string& t : texts) {
        data += t;
        data += '\0';
    }
    data += '\0';
    if (texts.empty())
        data += '\0';
    return data;
}

std::string StringData(const std::string& text)
{
    // The system stores C strings: an embedded zero byte ends the text.
    return std::string(text.c_str()) + '\0';
}
