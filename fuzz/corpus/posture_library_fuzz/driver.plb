<KORVELModelNode>

<VersionInfoNode PATCHLVL="17" REVISION="9" VERSION="3"/>

<PostureLibrary>
  <Header>
  <PostureLibrary Version = "1" Revision = "0"/>
   <Korvel Version="3" Revison="9" PatchLevel="17"/>
    <Author Name="tester"/>
    <CreationDate Month="3" Day="7" Year="2026" Hour="9" Min="05"/>
    <System System="lab"/>
  </Header>
<Postures Number="3">
  <PostureInfo Name="Driver">
  <PostureInfo Name="Pedal">
    <DOF Name="GKNR-y" Value = "-12.500000"/>
    <DOF Name="LFIX" Value = "800.000000"/>
    <DOF Name="Translation-z" Value = "950.250000"/>
  </PostureInfo>
  <PostureInfo Name="Wheel"/>
  </PostureInfo>
</Postures>

</PostureLibrary>

</KORVELModelNode>
