// SNMP messages over the BER reader and writer.
#include "outside/ber/SnmpMessage.h"

namespace ber {

namespace {

bool ReadIntegerElement(Reader& reader, std::int64_t* value) {
    Element element;
    return reader.Next(&element) && element.tag == kInteger && ReadInteger(element.contents, value);
}

bool DecodeBinding(std::string_view contents, Binding* binding) {
    Reader reader(contents);
    Element name, value;
    if (!reader.Next(&name) || name.tag != kObjectId || !ReadObjectId(name.contents, &binding->name) ||
        !reader.Next(&value) || !reader.AtEnd())
        return false;
    binding->type = value.tag;
    binding->value = std::string(value.contents);
    return true;
}

bool IsPdu(std::uint8_t tag) {
    return tag >= 0xA0 && tag <= 0xA8;
}

} // namespace

bool DecodeSnmpMessage(std::string_view bytes, SnmpMessage* message) {
    std::string_view body;
    if (!ReadOnly(bytes, kSequence, &body))
        return false;
    Reader reader(body);
    Element community, pdu;
    if (!ReadIntegerElement(reader, &message->version) || !reader.Next(&community) ||
        community.tag != kOctetString || !reader.Next(&pdu) || !IsPdu(pdu.tag) || !reader.AtEnd())
        return false;
    message->community = std::string(community.contents);
    message->pduType = pdu.tag;
    Reader fields(pdu.contents);
    Element list;
    if (!ReadIntegerElement(fields, &message->requestId) ||
        !ReadIntegerElement(fields, &message->errorStatus) ||
        !ReadIntegerElement(fields, &message->errorIndex) || !fields.Next(&list) || list.tag != kSequence ||
        !fields.AtEnd())
        return false;
    message->bindings.clear();
    Reader bindings(list.contents);
    Element item;
    while (bindings.Next(&item)) {
        Binding binding;
        if (item.tag != kSequence || !DecodeBinding(item.contents, &binding))
            return false;
        message->bindings.push_back(std::move(binding));
    }
    return !bindings.failed();
}

std::string EncodeSnmpMessage(const SnmpMessage& message) {
    std::string list;
    for (const Binding& binding : message.bindings)
        list += Encode(kSequence, EncodeObjectId(binding.name) + Encode(binding.type, binding.value));
    const std::string pdu = EncodeInteger(message.requestId) + EncodeInteger(message.errorStatus) +
                            EncodeInteger(message.errorIndex) + Encode(kSequence, list);
    return Encode(kSequence, EncodeInteger(message.version) + Encode(kOctetString, message.community) +
                                 Encode(message.pduType, pdu));
}

bool BindingInteger(const Binding& binding, std::int64_t* value) {
    switch (binding.type) {
    case kInteger:
        return ReadInteger(binding.value, value);
    case kCounter32:
    case kGauge32:
    case kTimeTicks: {
        // Unsigned 32-bit: up to five bytes, the first of which may be a zero sign byte.
        std::int64_t read = 0;
        if (binding.value.size() > 5 || !ReadInteger(binding.value, &read))
            return false;
        *value = read < 0 ? read & 0xFFFFFFFF : read;
        return true;
    }
    default:
        return false;
    }
}

bool BindingText(const Binding& binding, std::string* value) {
    if (binding.type != kOctetString)
        return false;
    *value = binding.value;
    return true;
}

bool BindingOid(const Binding& binding, Oid* value) {
    return binding.type == kObjectId && ReadObjectId(binding.value, value);
}

} // namespace ber
