<?xml version="1.0"?>
<note>no stylesheet here</note>
